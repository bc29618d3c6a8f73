#pragma once

// How the batch store reaches the wallet: runs and look-ups go through the wallets model's source over
// the model's own row of the plan's network (the endpoints this app reads balances from), and after
// a run the wallets are read again.

#include "app/cards/BatchStore.h"

namespace brisel::app {

class WalletsViewModel;

// `wallets` must outlive what these return.
BatchStore::Runner batchRunner(WalletsViewModel& wallets);
BatchStore::LookUp batchLookUp(WalletsViewModel& wallets);
BatchStore::After batchAfter(WalletsViewModel& wallets);

}  // namespace brisel::app
