# zq_add_skin(<target> <skin_dir> <resource_id>)
# Packs every file under <skin_dir> into a zip archive at build time (CMake
# writes it with `cmake -E tar --format=zip`) and embeds it in <target> as a
# resource of type "ZIPRES" with the numeric id <resource_id>, through a
# generated .rc file. Windows builds only; elsewhere it does nothing.
function(zq_add_skin target skin_dir resource_id)
  if(NOT WIN32)
    return()
  endif()
  get_filename_component(skin_dir "${skin_dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE skin_files CONFIGURE_DEPENDS RELATIVE "${skin_dir}" "${skin_dir}/*")
  list(SORT skin_files)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_skin${resource_id}")
  set(zip "${out_dir}/skin.zip")
  set(abs_files "")
  foreach(f IN LISTS skin_files)
    list(APPEND abs_files "${skin_dir}/${f}")
  endforeach()
  add_custom_command(
    OUTPUT "${zip}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND ${CMAKE_COMMAND} -E rm -f "${zip}"
    COMMAND ${CMAKE_COMMAND} -E tar cf "${zip}" --format=zip -- ${skin_files}
    WORKING_DIRECTORY "${skin_dir}"
    DEPENDS ${abs_files}
    COMMENT "Packing skin ${skin_dir} as ZIPRES ${resource_id}"
    VERBATIM)
  set(rc "${out_dir}/skin.rc")
  file(WRITE "${rc}.in" "${resource_id} ZIPRES \"${zip}\"\n")
  configure_file("${rc}.in" "${rc}" COPYONLY)
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${zip}")
  add_custom_target(${target}_skin${resource_id} DEPENDS "${zip}")
  add_dependencies(${target} ${target}_skin${resource_id})
  target_sources(${target} PRIVATE "${rc}")
endfunction()
