# What the module says about its own build: the version and the source revision.

# pyproject.toml holds the one version; every build reads it from there.
file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/pyproject.toml" zorvik_version_line REGEX "^version = \"[^\"]+\"$")
if(NOT zorvik_version_line MATCHES "^version = \"([^\"]+)\"$")
  message(FATAL_ERROR "pyproject.toml does not give the project version as one 'version = \"...\"' line")
endif()
set(ZORVIK_VERSION "${CMAKE_MATCH_1}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/pyproject.toml")

# A checkout names its revision through git; a source package carries the revision it was made from.
set(ZORVIK_REVISION_FILE "${CMAKE_CURRENT_SOURCE_DIR}/source_revision.txt")
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/.git")
  execute_process(
    COMMAND git rev-parse --verify HEAD
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    OUTPUT_VARIABLE ZORVIK_SOURCE_REVISION OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE zorvik_git_result ERROR_QUIET)
  if(NOT zorvik_git_result EQUAL 0)
    message(FATAL_ERROR "cannot determine the source revision: 'git rev-parse HEAD' failed in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/.git/HEAD")
elseif(EXISTS "${ZORVIK_REVISION_FILE}")
  file(READ "${ZORVIK_REVISION_FILE}" ZORVIK_SOURCE_REVISION)
  string(STRIP "${ZORVIK_SOURCE_REVISION}" ZORVIK_SOURCE_REVISION)
else()
  message(FATAL_ERROR "cannot determine the source revision: ${CMAKE_CURRENT_SOURCE_DIR} is neither a git checkout "
    "nor a source package; build from a git clone, or from a source package made in one with 'python -m build --sdist'")
endif()
string(LENGTH "${ZORVIK_SOURCE_REVISION}" zorvik_revision_length)
if(NOT ZORVIK_SOURCE_REVISION MATCHES "^[0-9a-f]+$" OR NOT zorvik_revision_length EQUAL 40)
  message(FATAL_ERROR "source revision '${ZORVIK_SOURCE_REVISION}' is not 40 hexadecimal digits")
endif()

message(STATUS "zorvik_metadata ${ZORVIK_VERSION}, source revision ${ZORVIK_SOURCE_REVISION}")

# Making a source package writes the revision into the tree it packs (the file is not tracked).
if(SKBUILD_STATE STREQUAL "sdist")
  file(WRITE "${ZORVIK_REVISION_FILE}" "${ZORVIK_SOURCE_REVISION}\n")
endif()
