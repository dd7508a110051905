# Cross build for i686 Linux with Debian's g++-i686-linux-gnu; its programs run
# under qemu-i386. scripts/cross_build.sh uses it.
set(MOVEPLATE_CROSS_TRIPLE i686-linux-gnu)
set(MOVEPLATE_CROSS_PROCESSOR i686)
set(MOVEPLATE_QEMU qemu-i386)
# Doubles in SSE2 registers round once, as on every other target; x87
# registers would round them twice.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
