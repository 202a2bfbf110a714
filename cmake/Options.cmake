# Common compile options for every target of the project: link orvik_options.
add_library(orvik_options INTERFACE)

target_compile_options(orvik_options INTERFACE
  -Wall -Wextra -Wpedantic
  -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  # Window procedures and control hooks keep the platform's full parameter
  # lists; many overrides use only some of them.
  -Wno-unused-parameter
)

option(ORVIK_WERROR "Treat warnings as errors (on in CI)" OFF)
if(ORVIK_WERROR)
  target_compile_options(orvik_options INTERFACE -Werror)
endif()

option(ORVIK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORVIK_SANITIZE)
  target_compile_options(orvik_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(orvik_options INTERFACE -fsanitize=address,undefined)
endif()

option(ORVIK_TSAN "Build with ThreadSanitizer (not with ORVIK_SANITIZE)" OFF)
if(ORVIK_TSAN)
  if(ORVIK_SANITIZE)
    message(FATAL_ERROR "ORVIK_TSAN and ORVIK_SANITIZE cannot be combined")
  endif()
  target_compile_options(orvik_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(orvik_options INTERFACE -fsanitize=thread)
endif()

target_include_directories(orvik_options INTERFACE ${PROJECT_SOURCE_DIR})
