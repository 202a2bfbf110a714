#pragma once
// The demo school's data, read from a fixture file (see docs/service.md):
// accounts, class groups, course details, purchases, accepted agreements and
// machines allowed to download. A teacher's chapters may be given by a rule
// ("generateChapters"), expanded when the fixture is read.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

struct Account {
  std::string username;
  std::string password;
  int userId = 0;
  std::vector<std::string> groups;  // bought class groups, in display order
  std::set<int> agreements;         // classes whose agreement was accepted
  std::set<int> revoked;            // bought classes whose purchase no longer holds (refunded, say)
  std::set<std::string> machines;   // machine codes allowed to download; "*" any
};

class School {
 public:
  // Reads and checks a fixture; on failure returns nothing and says why in `error`.
  static std::optional<School> Load(const std::string& path, std::string& error);
  static std::optional<School> FromJson(const Json::Value& fixture, std::string& error);

  const std::vector<Account>& Accounts() const { return accounts_; }
  const Account* FindAccount(const std::string& username) const;

  // The "list" of the class list answer: the account's groups as the client reads them.
  Json::Value ClassGroups(const Account& account) const;
  // The "list" of the course detail answer of a bought class, with URLs that
  // begin with "/" placed on `baseUrl`; nothing when the class is unknown or not bought.
  std::optional<Json::Value> CourseDetail(const Account& account, int classId, const std::string& baseUrl) const;
  // A class of a bought group, or an edition of one.
  bool Owns(const Account& account, int classId) const;
  // A revoked class of the account, or an edition of one: still listed, but
  // the purchase check before playing refuses it.
  bool Revoked(const Account& account, int classId) const;
  // The lesson belongs to that edition and its edition allows downloads.
  bool Downloadable(int editionId, int lessonId) const;

 private:
  // The class ids that a group sells: those of its class list, or its own.
  std::vector<int> ClassesOf(const std::string& group) const;

  std::vector<Account> accounts_;
  Json::Value groups_;   // group key -> group
  Json::Value courses_;  // class id text -> editions
};
