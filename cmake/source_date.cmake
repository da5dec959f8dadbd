# The one time a build records (PE time stamps, package summaries and file
# times, the signing time), so that two builds of one commit give the same
# bytes: SOURCE_DATE_EPOCH when set at configure time, else the date of the
# checked-out commit, else a fixed date.
#   OMBRIX_SOURCE_DATE_EPOCH   seconds since 1970-01-01 UTC

include_guard(GLOBAL)

set(_fallback_epoch 1325376000) # 2012-01-01 00:00:00 UTC
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be whole seconds since 1970, not "
                        "'$ENV{SOURCE_DATE_EPOCH}'")
  endif()
  set(OMBRIX_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  set(_origin "from SOURCE_DATE_EPOCH in the environment")
else()
  find_package(Git QUIET)
  set(_top "")
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE _top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  # Only this project's own checkout counts, not a repository it was unpacked in.
  if(_top)
    file(REAL_PATH ${_top} _top)
  endif()
  file(REAL_PATH ${PROJECT_SOURCE_DIR} _source)
  if(_top AND _top STREQUAL _source)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE OMBRIX_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "git log could not read the date of the checked-out commit")
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=12 HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE _commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(_origin "the date of the checked-out commit ${_commit}; set SOURCE_DATE_EPOCH for another")
    # A new commit or checkout changes the date: configure again then.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute
                            --git-path logs/HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE _head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_head_log AND EXISTS ${_head_log})
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                   ${_head_log})
    endif()
  else()
    set(OMBRIX_SOURCE_DATE_EPOCH ${_fallback_epoch})
    set(_origin "the fixed date, for want of SOURCE_DATE_EPOCH or a git checkout")
    message(WARNING "Neither SOURCE_DATE_EPOCH nor a git checkout: the build records the "
                    "fixed date ${_fallback_epoch} (2012-01-01). Set SOURCE_DATE_EPOCH to "
                    "the release's time.")
  endif()
endif()
# string(TIMESTAMP) tells the time of SOURCE_DATE_EPOCH when it is set.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP _when "%Y-%m-%d %H:%M:%S UTC" UTC)
else()
  set(ENV{SOURCE_DATE_EPOCH} ${OMBRIX_SOURCE_DATE_EPOCH})
  string(TIMESTAMP _when "%Y-%m-%d %H:%M:%S UTC" UTC)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
message(STATUS "Build time: ${OMBRIX_SOURCE_DATE_EPOCH} (${_when}), ${_origin}")

# The linker writes it as each image's TimeDateStamp (binutils' ld reads
# SOURCE_DATE_EPOCH); the PE CheckSum follows from the bytes.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK
             "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${OMBRIX_SOURCE_DATE_EPOCH}")
