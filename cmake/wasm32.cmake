# WebAssembly with Debian's emscripten: the stand-in host and its programs
# with the module linked in (a web host loads no module files), run by
# Node.js.  Function pointers are called with exactly the type they were
# defined with, as WebAssembly enforces by default; nothing here relaxes it.
find_program(QUORFEL_EMCC emcc REQUIRED)
get_filename_component(quorfel_emcc "${QUORFEL_EMCC}" REALPATH)
get_filename_component(quorfel_emscripten_root "${quorfel_emcc}" DIRECTORY)
include(${quorfel_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# emcc runs its JavaScript optimizer under node, which does not look in
# Debian's folder of node modules by itself.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# The program loads its .wasm from disk (node would otherwise fetch it as a
# URL), opens the machine's files (case tables, patches) and gives its exit
# status to node.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1")
unset(quorfel_emcc)
unset(quorfel_emscripten_root)
