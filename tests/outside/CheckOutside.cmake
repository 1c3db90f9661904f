# Configures tests/outside (a project that adds framework/ from outside) in a
# fresh folder with the same compiler, builds its probe and runs it.
# In: SOURCE_DIR (the repository), WORK_DIR (removed and made anew), CXX (the
# compiler), LAUNCHER (a compiler launcher such as ccache, or empty), JOBS.
cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "framework from outside: ${what} failed:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
# No optimisation: this shows the build works, the program is not timed.
run(configure "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/outside" -B "${WORK_DIR}"
    -DFRAMEWORK_DIR=${SOURCE_DIR}/framework -DCMAKE_BUILD_TYPE=
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
run(build "${CMAKE_COMMAND}" --build "${WORK_DIR}" --target outside_probe -j ${JOBS})
run(probe "${WORK_DIR}/outside_probe")
if(NOT out STREQUAL "ok\n")
  message(FATAL_ERROR "framework from outside: the probe said ${out}")
endif()
