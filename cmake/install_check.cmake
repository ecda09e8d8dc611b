# Installs the build into a scratch prefix and checks the manual page there: compressed with
# gzip -9n (no name, no time stamp, as Debian's policy asks), the page itself when unpacked,
# and no uncompressed copy beside it.
#   cmake -DBUILD=DIR -DSCRATCH=DIR -P install_check.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${SCRATCH}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
set(page ${SCRATCH}/share/man/man1/eprom.1.gz)
if(NOT EXISTS ${page})
  message(FATAL_ERROR "no compressed manual page at ${page}")
endif()
if(EXISTS ${SCRATCH}/share/man/man1/eprom.1)
  message(FATAL_ERROR "an uncompressed manual page is installed beside the compressed one")
endif()
file(READ ${page} head LIMIT 10 HEX)
# 1f8b: gzip; 08: deflate; flags 00: no file name kept; a time stamp of 0; 02: the best
# compression.
if(NOT head MATCHES "^1f8b08000000000002")
  message(FATAL_ERROR "the manual page is not gzip -n output: ${head}")
endif()
execute_process(COMMAND gzip -dc ${page} OUTPUT_VARIABLE unpacked RESULT_VARIABLE unzipped)
file(READ ${BUILD}/eprom.1 built)
if(NOT unzipped EQUAL 0 OR NOT unpacked STREQUAL built)
  message(FATAL_ERROR "the compressed manual page is not the built one")
endif()
file(REMOVE_RECURSE ${SCRATCH})
