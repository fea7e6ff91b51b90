// qxstore's commands of the change history: history, revert and retention.
#pragma once

#include "QXCompM.h"

#include <string>
#include <vector>

int CmdHistory(CQxCompMan& store, const std::vector<std::string>& args);
int CmdRevert(CQxCompMan& store, const std::vector<std::string>& args);
int CmdRetention(CQxCompMan& store, const std::vector<std::string>& args);
