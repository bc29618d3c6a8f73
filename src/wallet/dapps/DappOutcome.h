#pragma once

// Hands a router request's answer or error to its completion; shared by the router's sources.

#include "wallet/dapps/DappProvider.h"

#include <exception>
#include <utility>

namespace brisel::wallet::dapp {

template <class T>
void succeed(const DappProvider::Completion<T>& done, T value) {
  DappProvider::Outcome<T> outcome;
  outcome.value = std::move(value);
  done(outcome);
}

template <class T>
void fail(const DappProvider::Completion<T>& done, std::exception_ptr error) {
  DappProvider::Outcome<T> outcome;
  outcome.error = std::move(error);
  done(outcome);
}

}  // namespace brisel::wallet::dapp
