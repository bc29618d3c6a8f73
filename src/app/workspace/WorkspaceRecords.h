#pragma once

// The workspace's records are core's (the chats file and its codec, projects, automations, to-dos,
// the pages' routes); the app knows them by these names.

#include "core/workspace/Automation.h"
#include "core/workspace/ChatsFileLock.h"
#include "core/workspace/ChatsWriter.h"
#include "core/workspace/Project.h"
#include "core/workspace/Route.h"
#include "core/workspace/SavedChats.h"
#include "core/workspace/Todo.h"
#include "core/workspace/UserCalendar.h"

namespace brisel::app {

using core::Automation;
using core::ChatsFileLock;
using core::ChatsWriter;
using core::Project;
using core::Route;
using core::routeFromRawValue;
using core::RouteInfo;
using core::routeTable;
using core::SavedChats;
using core::Todo;
using core::UserCalendar;

}  // namespace brisel::app
