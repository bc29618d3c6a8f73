/*
 * Enters the app's C++ state classes in Qt's process-wide QML type registry, under the import
 * "Brisel" 1.0. Creatable types can be instantiated by a QML document itself; uncreatable ones can
 * only be named there, for instance as a property's type, and their objects must come from C++.
 * The registry is shared by all engines in the process, so one pass also serves engines made
 * later. It has to run before an engine loads a document that uses these names.
 */
#include "app/QmlTypes.h"

#include "app/AppRoot.h"
#include "app/appmodel/AppModel.h"
#include "app/shell/CompactShellState.h"
#include "app/stores/CloudStatus.h"
#include "app/wallets/ApprovalReview.h"
#include "app/chat/ChatDrop.h"
#include "app/chat/ComposerState.h"
#include "app/host/PasswordPrompt.h"
#include "app/chat/TextLines.h"
#include "app/chat/ThreadModel.h"
#include "app/appmodel/ConversationListModel.h"
#include "app/appmodel/ModelStoreModel.h"
#include "app/shell/SidebarState.h"
#include "app/stores/MemoryStore.h"
#include "app/shell/ToastCenter.h"
#include "app/wallets/WalletsViewModel.h"
#include "app/stores/HyperliquidStore.h"
#include "app/stores/MarketFeed.h"
#include "app/stores/MarketPoll.h"

#include <QtQml/qqml.h>

namespace brisel::app {

void registerQmlTypes() {
  // Each Qt Quick test file gets a fresh engine that asks again; the types go in once.
  static bool registered = false;
  // A repeat call leaves the registry untouched. The flag is a plain bool, so calls must not
  // overlap between threads.
  if (registered) return;
  registered = true;
  // The last argument is the error QML reports when a document tries to create the type: writing
  // AppRoot {} fails with this sentence.
  qmlRegisterUncreatableType<AppRoot>("Brisel", 1, 0, "AppRoot", "The app root is made by the application.");
  qmlRegisterUncreatableType<AppModel>("Brisel", 1, 0, "AppModel",
                                       "The app model is made by the application.");
  qmlRegisterUncreatableType<ConversationListModel>("Brisel", 1, 0, "ConversationListModel",
                                                    "The conversation list belongs to the app model.");
  qmlRegisterUncreatableType<ModelStoreModel>("Brisel", 1, 0, "ModelStoreModel",
                                              "The on-device models belong to the app model.");
  qmlRegisterUncreatableType<ToastCenter>("Brisel", 1, 0, "ToastCenter",
                                          "The toast center is made by the application.");
  // A creatable type needs a constructor that takes no arguments, and each element written in QML
  // gets its own instance, sharing no member state with the others.
  qmlRegisterType<SidebarState>("Brisel", 1, 0, "SidebarState");
  qmlRegisterType<CompactShellState>("Brisel", 1, 0, "CompactShellState");
  qmlRegisterUncreatableType<WalletsViewModel>("Brisel", 1, 0, "WalletsViewModel",
                                               "The wallets view model is made by the application.");
  qmlRegisterUncreatableType<CloudStatus>("Brisel", 1, 0, "CloudStatus",
                                          "The cloud status is made by the application.");
  qmlRegisterUncreatableType<MemoryStore>("Brisel", 1, 0, "MemoryStore",
                                          "The memory notes are made by the application.");
  qmlRegisterType<ThreadModel>("Brisel", 1, 0, "ThreadModel");
  qmlRegisterType<TextLines>("Brisel", 1, 0, "TextLines");
  qmlRegisterType<ComposerState>("Brisel", 1, 0, "ComposerState");
  qmlRegisterType<ChatDrop>("Brisel", 1, 0, "ChatDrop");
  qmlRegisterType<ApprovalReview>("Brisel", 1, 0, "ApprovalReview");
  qmlRegisterUncreatableType<MarketFeed>("Brisel", 1, 0, "MarketFeed",
                                         "The market feed is made by the application.");
  // Unlike the feed above, a poll is declared by the QML that needs it and is destroyed with its
  // parent there.
  qmlRegisterType<MarketPoll>("Brisel", 1, 0, "MarketPoll");
  qmlRegisterUncreatableType<HyperliquidStore>("Brisel", 1, 0, "HyperliquidStore",
                                               "The Hyperliquid store is made by the application.");
  qmlRegisterUncreatableType<PasswordPrompt>("Brisel", 1, 0, "PasswordPrompt",
                                             "The password prompt is made by the application.");
}

}  // namespace brisel::app
