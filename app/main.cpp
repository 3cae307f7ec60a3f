/*
 * Passes the entry routine and template registration to the platform's runner.
 */
#include "app/entry.h"
#include "platform/runtime.h"

int main(int argc, char **argv)
{
    return platform::RunProgram(argc, argv, ProgramEntry, RegisterWindowTemplates);
}
