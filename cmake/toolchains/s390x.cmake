# Cross build for s390x Linux with Debian's g++-s390x-linux-gnu; its programs run
# under qemu-s390x. scripts/cross_build.sh uses it.
set(MOVEPLATE_CROSS_TRIPLE s390x-linux-gnu)
set(MOVEPLATE_CROSS_PROCESSOR s390x)
set(MOVEPLATE_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
