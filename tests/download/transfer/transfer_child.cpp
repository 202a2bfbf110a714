// Runs one transfer until the process is killed: the kill test ends it with
// SIGKILL part way. Usage: transfer-child URL PATH
#include <unistd.h>

#include "download/transfer/transfer.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const TransferHandle handle = CreateTransfer(argv[1], argv[2], nullptr);
  if (handle == 0) return 1;
  StartTransfer(handle);
  for (;;) pause();
}
