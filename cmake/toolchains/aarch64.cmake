# Cross build for aarch64 Linux with Debian's g++-aarch64-linux-gnu; its programs run
# under qemu-aarch64. scripts/cross_build.sh uses it.
set(MOVEPLATE_CROSS_TRIPLE aarch64-linux-gnu)
set(MOVEPLATE_CROSS_PROCESSOR aarch64)
set(MOVEPLATE_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
