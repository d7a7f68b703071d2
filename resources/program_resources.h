// How the resources library assembles the program's resource table.
#pragma once

#include "platform/resource_table.h"

namespace taskora {

void AddProgramMenus(ResourceTable& table);
void AddProgramPictures(ResourceTable& table);
void AddProgramStrings(ResourceTable& table);
void AddProgramDialogs(ResourceTable& table);

}  // namespace taskora
