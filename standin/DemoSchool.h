#pragma once
// The demo school that the stand-in gives a person running the app on one machine:
// 示范小学 with two classes, their teachers, parents with children in them, a
// self-registered (tourist) account, a few messages from the teachers and their
// pictures. Built once, on the first start of a store, over the directory's and the
// sign-in accounts' own demo rows (it adds to them and never duplicates them); the
// accounts and passwords are printed at start so the person can sign in.
//
// Free functions over the store; called on the main thread before the servers start.
#include <string>
#include <vector>

#include "standin/StandinStore.h"

namespace standin {

class Platform;

namespace demo {

struct DemoAccount {
  std::string account;
  std::string password;  // what is typed at the login
  std::string role;      // "教师", "家长", "游客"
  std::string name;
};

// Every demo account, teachers first.
std::vector<DemoAccount> accounts();

// Adds the demo school's classes, members, messages and pictures to a store that has
// the directory and the sign-in accounts, once (a marker row remembers it). True
// when it was added now.
bool prepare(StandinStore& store);

// The lines printed at start: one per account with its role, name and password.
std::string accountsText();

}  // namespace demo

// Prepares the demo school on the platform's store.
void installDemoSchool(Platform& platform);

}  // namespace standin
