#pragma once
// The stand-in platform's sign-in accounts beside the demo school's two: a
// teacher with chat permissions, a parent with two children and a self-registered
// (tourist) account, each with its password kept as the upper-case MD5 that the
// login sends. Also the per-account fields of the login answer that the directory
// does not keep: the account's origin ("1" for a self-registered account) and its
// chat permissions as JSON text.
//
// Free functions over the store; safe on the servers' threads (the store locks each
// statement).
#include <string>

#include "kit/foundation/Json.h"
#include "standin/StandinStore.h"

namespace standin {

class Platform;

namespace accounts {

// The accounts (mobile numbers) and the password each of them types.
inline constexpr const char* kTeacherAccount = "13900000011";
inline constexpr const char* kParentAccount = "13900000012";
inline constexpr const char* kTouristAccount = "13900000013";
inline constexpr const char* kPassword = "Hearth2024";

// Creates the profile table (once) and the three accounts when missing.
void prepare(StandinStore& store);

// {"orgin": text, "isChat": JSON text} of a user; "0" and "[]" for a user without a
// profile row.
kit::Json loginProfile(StandinStore& store, const std::string& userId);

}  // namespace accounts

// Prepares the accounts on the platform's store.
void installLoginAccounts(Platform& platform);

}  // namespace standin
