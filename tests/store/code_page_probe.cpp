// Reports the program's code page and how "张三" passes the code page edges,
// as the program sees them in the locale it was started with.
#include <langinfo.h>
#include <locale.h>

#include <cstdio>

#include "store/encoding.h"

int main() {
  // The program takes its locale from the environment at start, as Qt does.
  setlocale(LC_ALL, "");
  const std::string name = "张三";
  std::printf("locale=%s\n", nl_langinfo(CODESET));
  std::printf("codepage=%s\n", ProgramCodePage().c_str());
  std::printf("toutf8=%s\n", AnsiToUtf8(name).c_str());
  std::printf("fromutf8=%s\n", Utf8ToAnsi(name).c_str());
  return 0;
}
