# The browser build with Debian's emscripten (3.1.6 on Debian's clang 14): link/, update/ and
# resources/ as they are, platform/web and the page's engine (web/). Debian's platform file does the
# rest; its compiler driver needs the node modules of Debian's packages (NODE_PATH, set by
# scripts/build-web.sh).
set(VLX_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where Debian's emscripten package lies")
include(${VLX_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
# The update controller falls back to running the update on its own thread when no thread can
# be had (there are none here): that fallback is a catch, so exceptions must be caught.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
