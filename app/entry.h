#pragma once
// The program's entry routine and the life of its program-wide objects.

int ProgramEntry();
void InitGlobals();
void FreeGlobalsAtExit();
int StartSubroutine();
// Registers every window template of the program with the platform.
void RegisterWindowTemplates();
