# The marker line that stands for the pause in a golden transcript, and
# read_golden(<file> <before> <after>), which splits the transcript at it into
# what comes before the pause and what comes after it.

set(golden_marker "<PAUSE>\n")

function(read_golden file before_var after_var)
  file(READ "${file}" golden)
  string(FIND "${golden}" "${golden_marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} has no marker line")
  endif()
  string(SUBSTRING "${golden}" 0 ${at} before)
  string(LENGTH "${golden_marker}" marker_length)
  math(EXPR after_start "${at} + ${marker_length}")
  string(SUBSTRING "${golden}" ${after_start} -1 after)
  set(${before_var} "${before}" PARENT_SCOPE)
  set(${after_var} "${after}" PARENT_SCOPE)
endfunction()
