# kelvra_shipped_binary(TARGET FILE_NAME OUT_DIR): the form of TARGET's file that the installer
# carries, OUT_DIR/FILE_NAME: stripped of its symbols and debug information, which are kept
# beside it in OUT_DIR/FILE_NAME.debug and named in it by a .gnu_debuglink section, so a
# debugger given the folder finds them. The build's own file, which the tests load, stays whole.
function(kelvra_shipped_binary target file_name out_dir)
  set(shipped ${out_dir}/${file_name})
  add_custom_command(
    OUTPUT ${shipped} ${shipped}.debug
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${shipped}.debug
    COMMAND ${CMAKE_STRIP} --strip-all -o ${shipped} $<TARGET_FILE:${target}>
    # The link is made from the folder of the .debug file, so the section names it without a path.
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${file_name}.debug ${file_name}
    WORKING_DIRECTORY ${out_dir}
    DEPENDS ${target}
    COMMENT "Stripping ${file_name} (debug information kept in ${file_name}.debug)"
    VERBATIM)
endfunction()
