# Helpers shared by every folder of the build.

# quernix_kit(NAME SOURCES ... [DEPS public-libs...] [PRIVATE_DEPS libs...])
# A kit is a shared library in Quernix/lib; its folder is its public include folder.
function(quernix_kit NAME)
	cmake_parse_arguments(K "" "" "SOURCES;DEPS;PRIVATE_DEPS;INCLUDES" ${ARGN})
	if(NOT K_SOURCES)
		message(STATUS "kit ${NAME}: no sources yet")
		return()
	endif()
	add_library(${NAME} SHARED ${K_SOURCES})
	target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${K_INCLUDES})
	target_link_libraries(${NAME} PUBLIC ${K_DEPS} PRIVATE ${K_PRIVATE_DEPS})
	set_target_properties(${NAME} PROPERTIES
		OUTPUT_NAME qx_${NAME}
		LIBRARY_OUTPUT_DIRECTORY ${QUERNIX_DIR}/lib
		BUILD_WITH_INSTALL_RPATH ON
		INSTALL_RPATH "$ORIGIN")
endfunction()

# quernix_addon(NAME FOLDER SOURCES ... [DEPS libs...])
# An add-on loaded at run time: Quernix/FOLDER/NAME, no "lib" prefix and no suffix.
function(quernix_addon NAME FOLDER)
	cmake_parse_arguments(A "" "OUTPUT_NAME" "SOURCES;DEPS" ${ARGN})
	if(NOT A_OUTPUT_NAME)
		set(A_OUTPUT_NAME ${NAME})
	endif()
	add_library(${NAME} MODULE ${A_SOURCES})
	target_link_libraries(${NAME} PRIVATE ${A_DEPS})
	set_target_properties(${NAME} PROPERTIES
		PREFIX "" SUFFIX "" OUTPUT_NAME ${A_OUTPUT_NAME}
		LIBRARY_OUTPUT_DIRECTORY ${QUERNIX_DIR}/${FOLDER}
		BUILD_WITH_INSTALL_RPATH ON
		INSTALL_RPATH "$ORIGIN/../lib")
endfunction()

# quernix_lazy_libraries(TARGET PREFIX): TARGET compiles against the headers of the libraries
# that pkg_check_modules found as PREFIX but does not link them: it opens them itself on first
# use (LibraryTable), by the sonames it gets in QX_SONAMES, read from the very files it was
# compiled against.
function(quernix_lazy_libraries target prefix)
	set(sonames "")
	foreach(file ${${prefix}_LINK_LIBRARIES})
		execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file}
			OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
		string(REGEX MATCH "SONAME +([^ \n]+)" found "${dump}")
		if(failed OR NOT CMAKE_MATCH_1)
			message(FATAL_ERROR "${file} names no soname")
		endif()
		list(APPEND sonames "\"${CMAKE_MATCH_1}\"")
	endforeach()
	list(JOIN sonames "," sonames)
	target_compile_definitions(${target} PRIVATE "QX_SONAMES=${sonames}")
	target_include_directories(${target} PRIVATE ${${prefix}_INCLUDE_DIRS})
	target_compile_options(${target} PRIVATE ${${prefix}_CFLAGS_OTHER})
endfunction()

# quernix_program(NAME SOURCES ... [DEPS libs...]) — an executable in the program folder.
function(quernix_program NAME)
	cmake_parse_arguments(P "" "OUTPUT_NAME" "SOURCES;DEPS" ${ARGN})
	add_executable(${NAME} ${P_SOURCES})
	target_link_libraries(${NAME} PRIVATE ${P_DEPS})
	if(P_OUTPUT_NAME)
		set_target_properties(${NAME} PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME})
	endif()
	set_target_properties(${NAME} PROPERTIES
		RUNTIME_OUTPUT_DIRECTORY ${QUERNIX_DIR}
		BUILD_WITH_INSTALL_RPATH ON
		INSTALL_RPATH "$ORIGIN/lib")
endfunction()

# quernix_test(NAME SOURCES ... [DEPS libs...] [ENVIRONMENT vars...] [WRAPPER cmd...] [SERIAL]
#              [CASES names...])
# A GoogleTest program run by CTest. Each test gets a home and settings folder of its own,
# so no test reads or writes the user's files. WRAPPER runs it under another program (Xvfb).
# SERIAL runs it while no other test runs: tests of a real display wait on an X server and a
# window manager, which a machine busy with parallel tests can slow past their patience.
# CASES runs each named test of the program in a process of its own (CTest's NAME.case), for
# what a process does only once; a name that no test has fails.
set(QUERNIX_TEST_DATA ${CMAKE_SOURCE_DIR}/tests/data)
function(quernix_test NAME)
	cmake_parse_arguments(T "SERIAL" "TIMEOUT" "SOURCES;DEPS;ENVIRONMENT;WRAPPER;LABELS;CASES"
		${ARGN})
	add_executable(${NAME} ${T_SOURCES})
	target_link_libraries(${NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
		Threads::Threads)
	target_compile_definitions(${NAME} PRIVATE
		QUERNIX_TEST_DATA="${QUERNIX_TEST_DATA}"
		QUERNIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
		QUERNIX_DIR="${QUERNIX_DIR}")
	set(tests ${NAME})
	if(T_CASES)
		set(tests "")
		foreach(case ${T_CASES})
			add_test(NAME ${NAME}.${case}
				COMMAND ${T_WRAPPER} $<TARGET_FILE:${NAME}> --gtest_filter=*.${case})
			list(APPEND tests ${NAME}.${case})
		endforeach()
		set_tests_properties(${tests} PROPERTIES FAIL_REGULAR_EXPRESSION "\\] 0 tests from 0 ")
	else()
		add_test(NAME ${NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${NAME}>)
	endif()
	set(home ${CMAKE_BINARY_DIR}/test-home/${NAME})
	file(MAKE_DIRECTORY ${home} ${home}/runtime)
	# A runtime folder of its own (private, as the desktop's is), so a program a test starts never
	# hands its files to one that another test or the user runs.
	file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
	if(NOT T_TIMEOUT)
		set(T_TIMEOUT 300)
	endif()
	set(sanitizer_env "")
	if(QUERNIX_SANITIZE)
		set(sanitizer_env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp;")
	endif()
	if(T_SERIAL)
		set_tests_properties(${tests} PROPERTIES RUN_SERIAL TRUE)
	endif()
	set_tests_properties(${tests} PROPERTIES
		TIMEOUT ${T_TIMEOUT}
		LABELS "${T_LABELS}"
		ENVIRONMENT "${sanitizer_env}HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime;QUERNIX_TRANSLATOR_DIR=${QUERNIX_DIR}/translators;QUERNIX_FILTER_DIR=${QUERNIX_DIR}/filters;${T_ENVIRONMENT}")
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt of its own (one level of
# nesting per call site: tests/kits/support, translators/png, ...).
function(quernix_add_subfolders)
	file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
		${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
	list(SORT lists)
	foreach(list ${lists})
		get_filename_component(dir ${list} DIRECTORY)
		add_subdirectory(${dir})
	endforeach()
endfunction()

# The sources of a kit: every .cpp of its folder and the folders below it.
function(quernix_kit_sources OUT)
	file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
	set(${OUT} ${sources} PARENT_SCOPE)
endfunction()
