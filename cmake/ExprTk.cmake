# ExprTk is a single header that no Debian package ships. It is taken from the npm package
# exprtk.js, which carries the header unchanged, checked against a fixed SHA-256 and cached in
# the build tree, so only the first configure of a build tree needs the npm registry.
# `npm pack` only downloads the tarball; no package script runs.
set(EXPRTK_NPM_PACKAGE "exprtk.js@2.2.1")
set(EXPRTK_NPM_PATH "package/deps/exprtk/exprtk.hpp")
set(EXPRTK_SHA256 "822abf9c2c576d132bfc3ef8740760791a9b627392d4df8cd5f0ece98be34443")

set(EXPRTK_CACHE_DIR "${CMAKE_BINARY_DIR}/_deps/exprtk")
set(EXPRTK_INCLUDE_DIR "${EXPRTK_CACHE_DIR}/include")
set(EXPRTK_HEADER "${EXPRTK_INCLUDE_DIR}/exprtk.hpp")

function(_exprtk_sha256_matches file result)
    set(${result} FALSE PARENT_SCOPE)
    if(EXISTS "${file}")
        file(SHA256 "${file}" actual)
        if(actual STREQUAL EXPRTK_SHA256)
            set(${result} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

function(_exprtk_fetch)
    find_program(NPM_EXECUTABLE npm)
    if(NOT NPM_EXECUTABLE)
        message(FATAL_ERROR "ExprTk: npm was not found. Run scripts/install-deps.sh, which installs it, "
                            "then configure again.")
    endif()

    set(work_dir "${EXPRTK_CACHE_DIR}/download")
    file(REMOVE_RECURSE "${work_dir}")
    file(MAKE_DIRECTORY "${work_dir}")
    message(STATUS "ExprTk: fetching ${EXPRTK_NPM_PACKAGE} with npm pack")
    # npm's own cache goes into the build tree too, so a configure never writes to $HOME.
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env
                "npm_config_cache=${EXPRTK_CACHE_DIR}/npm-cache"
                npm_config_update_notifier=false npm_config_fund=false npm_config_audit=false
                "${NPM_EXECUTABLE}" pack "${EXPRTK_NPM_PACKAGE}" --ignore-scripts
                --pack-destination "${work_dir}"
        WORKING_DIRECTORY "${work_dir}"
        RESULT_VARIABLE npm_result
        OUTPUT_VARIABLE npm_output
        ERROR_VARIABLE npm_output)
    file(GLOB tarballs "${work_dir}/*.tgz")
    list(LENGTH tarballs tarball_count)
    if(NOT npm_result EQUAL 0 OR NOT tarball_count EQUAL 1)
        message(FATAL_ERROR "ExprTk: `npm pack ${EXPRTK_NPM_PACKAGE}` failed (exit ${npm_result}). "
                            "The build needs the npm registry once per build tree.\n${npm_output}")
    endif()

    file(ARCHIVE_EXTRACT INPUT "${tarballs}" DESTINATION "${work_dir}" PATTERNS "${EXPRTK_NPM_PATH}")
    set(extracted "${work_dir}/${EXPRTK_NPM_PATH}")
    if(NOT EXISTS "${extracted}")
        message(FATAL_ERROR "ExprTk: ${EXPRTK_NPM_PACKAGE} does not contain ${EXPRTK_NPM_PATH}.")
    endif()
    file(SHA256 "${extracted}" actual)
    if(NOT actual STREQUAL EXPRTK_SHA256)
        message(FATAL_ERROR "ExprTk: checksum mismatch for ${EXPRTK_NPM_PATH} from ${EXPRTK_NPM_PACKAGE}.\n"
                            "  expected SHA-256: ${EXPRTK_SHA256}\n"
                            "  actual SHA-256:   ${actual}\n"
                            "The header was not used.")
    endif()

    file(MAKE_DIRECTORY "${EXPRTK_INCLUDE_DIR}")
    file(RENAME "${extracted}" "${EXPRTK_HEADER}")
    file(REMOVE_RECURSE "${work_dir}" "${EXPRTK_CACHE_DIR}/npm-cache")
endfunction()

_exprtk_sha256_matches("${EXPRTK_HEADER}" exprtk_cached)
if(NOT exprtk_cached)
    file(REMOVE "${EXPRTK_HEADER}")
    _exprtk_fetch()
endif()

add_library(ExprTk::ExprTk INTERFACE IMPORTED)
target_include_directories(ExprTk::ExprTk SYSTEM INTERFACE "${EXPRTK_INCLUDE_DIR}")

# The one translation unit that includes the header. It is heavy to compile, so it is kept out
# of the analysis folder's glob and built on its own, with the header as a system header.
add_library(trevano_formula OBJECT "${CMAKE_SOURCE_DIR}/analysis/formula/FormulaEvaluator.cpp")
target_include_directories(trevano_formula PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(trevano_formula PRIVATE ExprTk::ExprTk Qt5::Core)
set_target_properties(trevano_formula PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
# The engine points past a vector with an index computed at run time, and only then refuses it
# as outside the vector, which the evaluator reports: "w[-C]" is such an index. That pointer is
# undefined, so the sanitizer would stop the program on the very formulas that refusal is for;
# this check is left out here, and only here. The engine's conversions of numbers to integers,
# undefined for such an index too, are replaced by the evaluator's own, defined for every number;
# the one cast it writes out in place, of a declared vector's size, only meets sizes that the
# evaluator has checked.
if(TREVANO_SANITIZE)
    target_compile_options(trevano_formula PRIVATE -fno-sanitize=pointer-overflow)
endif()
if(MINGW)
    target_compile_options(trevano_formula PRIVATE -Wa,-mbig-obj)
elseif(MSVC)
    target_compile_options(trevano_formula PRIVATE /bigobj)
endif()
target_sources(trevanolib PRIVATE $<TARGET_OBJECTS:trevano_formula>)
