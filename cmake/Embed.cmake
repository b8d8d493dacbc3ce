# zentrova_embed_lines(<target> <input> <function>): compiles <input>'s lines into <target>.
function(zentrova_embed_lines target input function)
    get_filename_component(name "${input}" NAME_WE)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded_${name}.cpp")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DFUNCTION=${function}
                -DNAMESPACE=zentrova -P ${PROJECT_SOURCE_DIR}/cmake/EmbedLines.cmake
        DEPENDS "${input}" ${PROJECT_SOURCE_DIR}/cmake/EmbedLines.cmake
        COMMENT "Embedding ${input}")
    target_sources(${target} PRIVATE "${output}")
endfunction()
