# tourelix_desktop_exec(<program> <variable>): the launcher's Exec= value that starts <program> by its
# absolute path, whatever the user's PATH. A path holding a reserved character is quoted as the
# desktop entry format asks, then escaped once more as any of its string values.
function(tourelix_desktop_exec program variable)
    set(value "${program}")
    if(value MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
        foreach(special "\\" "\"" "`" "$")
            string(REPLACE "${special}" "\\${special}" value "${value}")
        endforeach()
        set(value "\"${value}\"")
    endif()
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "%" "%%" value "${value}")
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()
