/*
 * Builds the program's resource table on the first call and hands every caller that same read-only
 * table.
 */
#include "resources/program_resources.h"

namespace taskora {

const ResourceTable& ProgramResources() {
    static const ResourceTable table = [] {
        ResourceTable t;
        AddProgramMenus(t);
        AddProgramPictures(t);
        AddProgramStrings(t);
        AddProgramDialogs(t);
        return t;
    }();
    return table;
}

}  // namespace taskora
