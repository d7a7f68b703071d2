// The workbench: `taskora` [--headless], started in the working directory of an
// installation (its environ, talle and data beside it).
#include "shell/startup.h"

int main(int argc, char** argv) { return taskora::RunTaskora(argc, argv); }
