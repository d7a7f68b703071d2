// The workbench: `taskora` [--headless], started in the working directory of an
// installation (its environ, talle and data beside it).
#include "app/program_parts.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    taskora::RegisterProgramParts();
    return taskora::RunTaskora(argc, argv);
}
