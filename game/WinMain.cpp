// The program: the whole game runs inside RunProgram.

#include "game/RunProgram.h"

int main(int argc, char** argv) { return Quillmoor::RunProgram(argc, argv); }
