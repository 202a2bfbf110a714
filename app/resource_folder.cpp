/*
 * Probes the disk for "main.xml", beside the executable first, so skins lying there win over the
 * shared ones.
 */
#include "app/resource_folder.h"

#include <filesystem>

std::string FindResourceFolder(const std::string& executableFolder) {
  const std::filesystem::path beside(executableFolder);
  for (const std::filesystem::path& folder : {beside, beside / ".." / "share" / "orvik-player"}) {
    std::error_code failure;
    // Given an error code, a missing folder counts as no match instead of throwing.
    if (std::filesystem::is_regular_file(folder / "main.xml", failure))
      return (folder / "").lexically_normal().string();
  }
  return executableFolder;
}
