# Fetches the npm package vosk with `npm pack` and unpacks its lib/linux-x86_64/libvosk.so into
# OUT. Never fails the build: without npm or a registry, OUT/why says what went wrong.
file(MAKE_DIRECTORY ${OUT})
file(REMOVE ${OUT}/why)
find_program(NPM npm)
if(NOT NPM)
  file(WRITE ${OUT}/why "npm is not installed")
else()
  execute_process(COMMAND ${NPM} pack vosk --silent WORKING_DIRECTORY ${OUT}
                  RESULT_VARIABLE packed OUTPUT_VARIABLE tarball ERROR_VARIABLE packError
                  TIMEOUT 120)
  string(STRIP "${tarball}" tarball)
  if(NOT packed EQUAL 0 OR NOT EXISTS ${OUT}/${tarball})
    file(WRITE ${OUT}/why "npm pack vosk failed: ${packError}")
  else()
    file(ARCHIVE_EXTRACT INPUT ${OUT}/${tarball} DESTINATION ${OUT}
         PATTERNS package/lib/linux-x86_64/libvosk.so)
    if(NOT EXISTS ${OUT}/package/lib/linux-x86_64/libvosk.so)
      file(WRITE ${OUT}/why "${tarball} holds no lib/linux-x86_64/libvosk.so")
    endif()
  endif()
endif()
file(TOUCH ${OUT}/fetched)
