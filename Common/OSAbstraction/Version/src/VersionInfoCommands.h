#pragma once

// Registers the shell command "binfo", which shows or replaces the calling core's "BoardInfo.txt".
void RegisterBoardInfoCommand();
