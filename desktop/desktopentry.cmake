# Run by the install (see fib_install_desktop_entry): writes the menu entry from
# FIB_ENTRY_TEMPLATE with Exec naming the program at FIB_ENTRY_PROGRAM, in FIB_ENTRY_SCRATCH, and
# installs it into FIB_ENTRY_DESTINATION.
#
# Exec holds the path as one argument of a command line: in double quotes where it has a character
# such a line reserves, with `"`, `` ` ``, `$` and `\` escaped inside them; `%` doubled, since a
# single one starts a field code; and, as in every string value, each `\` written twice.
set(exec "${FIB_ENTRY_PROGRAM}")
set(quote FALSE)
foreach(reserved " " "\t" "\"" "'" "\\" ">" "<" "~" "|" "&" ";" "$" "*" "?" "#" "(" ")" "`")
  string(FIND "${exec}" "${reserved}" at)
  if(at GREATER_EQUAL 0)
    set(quote TRUE)
  endif()
endforeach()
if(quote)
  string(REPLACE "\\" "\\\\" exec "${exec}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" exec "${exec}")
  endforeach()
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" FIB_EXEC "${exec}")

configure_file("${FIB_ENTRY_TEMPLATE}" "${FIB_ENTRY_SCRATCH}/fibwright.desktop" @ONLY)
file(INSTALL DESTINATION "${FIB_ENTRY_DESTINATION}" TYPE FILE FILES "${FIB_ENTRY_SCRATCH}/fibwright.desktop")
