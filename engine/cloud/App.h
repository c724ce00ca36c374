#pragma once
// Named app instances: one per cloud project the game talks to. A second Create with
// a name already in use finds the existing instance and changes nothing.
#include <memory>
#include <string>

namespace eng::cloud {

struct AppOptions {
  std::string api_key;
  std::string app_id;
  std::string project_id;
  std::string database_url;
  std::string storage_bucket;
};

class App {
 public:
  // The instance named `name`, made from `options` the first time (main thread).
  static App* Create(const AppOptions& options, const std::string& name);
  static App* GetInstance(const std::string& name);
  // How many instances exist (tests).
  static int Count();

  const std::string& name() const { return name_; }
  const AppOptions& options() const { return options_; }

 private:
  App(std::string name, AppOptions o) : name_(std::move(name)), options_(std::move(o)) {}
  std::string name_;
  AppOptions options_;
};

}  // namespace eng::cloud
