# Installs the built library into a fresh prefix, then configures, builds
# and runs the program under consumer/ against it, as a user outside the
# tree would. Run as a script:
#
#   cmake -DMOX_BUILD_DIR=... -DMOX_WORK_DIR=... -DMOX_GENERATOR=...
#         -DMOX_CXX_COMPILER=... -DMOX_BUILD_TYPE=... -P InstallTest.cmake
#
# Fails at the first step that fails, with that step's output.
foreach(var MOX_BUILD_DIR MOX_WORK_DIR MOX_GENERATOR MOX_CXX_COMPILER MOX_BUILD_TYPE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallTest.cmake needs -D${var}=...")
  endif()
endforeach()

set(prefix ${MOX_WORK_DIR}/prefix)
set(consumer_build ${MOX_WORK_DIR}/consumer)
set(output ${MOX_WORK_DIR}/output)
file(REMOVE_RECURSE ${MOX_WORK_DIR})
file(MAKE_DIRECTORY ${output})

# A failure takes the prefix and the consumer's build with it: the step's
# output, printed, is what there is to read.
function(fail text)
  file(REMOVE_RECURSE ${MOX_WORK_DIR})
  message(FATAL_ERROR "${text}")
endfunction()

function(step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    fail("${name} failed (${status}):\n${out}")
  endif()
  message(STATUS "${name}: done")
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

# A DESTDIR from the environment would put the files beneath it, where the
# consumer does not look.
unset(ENV{DESTDIR})
step("install" ${CMAKE_COMMAND} --install ${MOX_BUILD_DIR} --prefix ${prefix} --config ${MOX_BUILD_TYPE})
# Only the prefix may lead to the package: the build tree's own
# registration or a system-wide install would hide a broken one.
step("configure the consumer" ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/consumer -B ${consumer_build}
     -G ${MOX_GENERATOR} -DCMAKE_CXX_COMPILER=${MOX_CXX_COMPILER} -DCMAKE_BUILD_TYPE=${MOX_BUILD_TYPE}
     -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
     -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
file(STRINGS ${consumer_build}/CMakeCache.txt found REGEX "^mox_DIR:")
string(FIND "${found}" "=${prefix}/" at)
if(at EQUAL -1)
  fail("the consumer found mox outside ${prefix}: ${found}")
endif()
step("build the consumer" ${CMAKE_COMMAND} --build ${consumer_build} --config ${MOX_BUILD_TYPE})
step("run the consumer" ${consumer_build}/consumer ${output})
message(STATUS "${step_output}")
file(REMOVE_RECURSE ${MOX_WORK_DIR})
