# Runs at install time, when the prefix is known: writes the desktop entry, whose Exec names the installed program.
# The variables velto_id, velto_template and velto_work_folder are set before.
set(program "${CMAKE_INSTALL_PREFIX}/bin/velto")
if(program MATCHES "[\n\r]")
    message(FATAL_ERROR "A desktop entry cannot name a program whose path has a line break: ${program}")
endif()

# Quoted as an argument, in which four characters take a backslash; then escaped as a value, which doubles every
# backslash; then "%", which would start a field code.
string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" VELTO_EXEC "${program}")
string(REPLACE "\\" "\\\\" VELTO_EXEC "${VELTO_EXEC}")
string(REPLACE "%" "%%" VELTO_EXEC "\"${VELTO_EXEC}\"")
set(VELTO_ID "${velto_id}")

configure_file("${velto_template}" "${velto_work_folder}/${velto_id}.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES
    "${velto_work_folder}/${velto_id}.desktop")
