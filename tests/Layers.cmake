# Fails when a file of the plug-in includes a header of a layer above its own. The layers, bottom
# to top: the console link (host/), the framework and the controls (viewform/, controls/), the page
# (mailnotifier/), the component's entry (component/); the console (console/) stands above them
# all. Folders of one rank may include each other.   cmake -DROOT=<source dir> -P Layers.cmake
set(layers "host:0" "viewform:1" "controls:1" "mailnotifier:2" "component:3" "console:4")

# Which layer each of our headers belongs to, by its file name.
foreach(entry IN LISTS layers)
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 folder)
    list(GET parts 1 rank)
    file(GLOB_RECURSE headers RELATIVE ${ROOT}/${folder} ${ROOT}/${folder}/*.h)
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        set(rank_of_${name} ${rank})
        set(folder_of_${name} ${folder})
    endforeach()
endforeach()

set(found "")
foreach(entry IN LISTS layers)
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 folder)
    list(GET parts 1 rank)
    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" included "${line}")
            get_filename_component(name ${included} NAME)
            if(DEFINED rank_of_${name} AND rank_of_${name} GREATER rank)
                string(APPEND found "\n  ${source} includes ${name} of ${folder_of_${name}}/")
            endif()
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "includes that run up the plug-in's layers:${found}")
endif()
