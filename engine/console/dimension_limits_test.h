#pragma once
// The runs of the tests of the dimension file's limits (quorvane.dim): a
// job's files in a scratch folder, run by the console program with a
// dimension file, the figures its stop names, and the one stop then the
// rerun with those figures, whose results must be those of a run with the
// default limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console::testing {

// The files of one job, copied into a scratch folder: the control file
// `code`.pcr and what it reads.
struct Limits_Job {
  std::string code;
  std::vector<std::filesystem::path> files;
  // A control file whose data file is named in place (a shared reference
  // file): the name it gives and the path it is given.
  std::string data_name, data_path;
  // Makes the files of the job that are made, not copied, in its folder.
  std::function<void(const std::filesystem::path&)> make;
  // The files the run writes, besides the control file, that a rerun must
  // write again as the default limits do.
  std::vector<std::string> written;
  // The lines of the listing code.out that a rerun must give again, in
  // place of the factors and the files: those that contain one of these
  // words (a search from a random start, whose results are its own).
  std::vector<std::string> listing_words;
};

// The lines of the screen that hold the agreement factors of the cycles,
// or of the solutions of a search.
inline std::string Factor_Lines(const std::string& screen) {
  std::istringstream in(screen);
  std::string out;
  for (std::string l; std::getline(in, l);)
    if (l.find("Chi2") != std::string::npos || l.find("R-Factors") != std::string::npos ||
        l.find("Sol#") != std::string::npos)
      out += l + "\n";
  return out;
}

// The job in a scratch folder, run with the dimension file `dim` (none when
// empty).
struct Limits_Run {
  run::testing::Scratch_Folder dir;
  Limits_Job job;
  std::string pcr;
  explicit Limits_Run(const Limits_Job& j) : job(j) {
    for (const std::filesystem::path& f : job.files) std::filesystem::copy_file(f, dir.path / f.filename());
    if (job.make) job.make(dir.path);
    pcr = run::testing::Read_Text(dir.path / (job.code + ".pcr"));
    if (!job.data_name.empty()) {
      pcr.replace(pcr.find("\n" + job.data_name + "\n"), job.data_name.size() + 2, "\n" + job.data_path + "\n");
      dir.write(job.code + ".pcr", pcr);
    }
  }
  Console_Outcome run(const std::string& dim) {
    if (!dim.empty()) dir.write("quorvane.dim", dim);
    return Run_Console(dir.folder(), {job.code});
  }
  std::string control_file() const { return run::testing::Read_Text(dir.path / (job.code + ".pcr")); }
  // The control file, then each written file, as the run left them.
  std::string files() const {
    std::string text = control_file();
    for (const std::string& name : job.written) text += "--- " + name + "\n" + run::testing::Read_Text(dir.path / name);
    return text;
  }
  // What a rerun must give again: the factors of the screen and the files,
  // or the listing's lines of the job's words.
  std::string results(const Console_Outcome& o) const {
    if (job.listing_words.empty()) return Factor_Lines(o.screen) + files();
    std::istringstream in(run::testing::Read_Text(dir.path / (job.code + ".out")));
    std::string out;
    for (std::string l; std::getline(in, l);)
      for (const std::string& w : job.listing_words)
        if (l.find(w) != std::string::npos) {
          out += l + "\n";
          break;
        }
    return out;
  }
};

// The figures a stop on the limits names: the one of its line " To overcome
// this problem increase <limit> to at least <n> in quorvane.dim" and each of
// its line " => This input also needs <limit> <n> (now <m>), ...".  A need
// given as "at least" on the second line is kept as -1.
inline std::map<std::string, long long> Named_Figures(const std::string& screen) {
  std::map<std::string, long long> figures;
  const std::string raise = " To overcome this problem increase ", also = " => This input also needs ";
  if (const std::size_t at = screen.find(raise); at != std::string::npos) {
    std::istringstream line(screen.substr(at + raise.size(), screen.find('\n', at) - at - raise.size()));
    std::string key, to, at_word, least;
    long long n = 0;
    if (line >> key >> to >> at_word >> least >> n) figures[key] = n;
  }
  if (const std::size_t at = screen.find(also); at != std::string::npos) {
    std::string list = screen.substr(at + also.size(), screen.find('\n', at) - at - also.size());
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
      std::istringstream w(item);
      std::string key, value;
      w >> key >> value;
      figures[key] = value == "at" ? -1 : std::atoll(value.c_str());
    }
  }
  return figures;
}

// The results of a run of the job with the default limits, made once.
inline const std::string& Default_Results(const Limits_Job& job) {
  static std::map<std::string, std::string> made;
  auto [at, fresh] = made.try_emplace(job.code);
  if (fresh) {
    Limits_Run r(job);
    const Console_Outcome o = r.run("");
    EXPECT_EQ(o.status, 0) << o.screen;
    at->second = r.results(o);
  }
  return at->second;
}

// The job run with the limits `limits`: it stops once, the control file
// as it was, naming each of them with a figure above it; the dimension file
// given those figures runs as the default limits do.
inline void Expect_One_Stop_Then_Rerun(const Limits_Job& job, const std::map<std::string, int>& limits) {
  Limits_Run r(job);
  std::string dim;
  for (const auto& [key, value] : limits) dim += key + " = " + std::to_string(value) + " !\n";
  const Console_Outcome first = r.run(dim);
  EXPECT_NE(first.status, 0);
  EXPECT_EQ(r.control_file(), r.pcr);
  const std::map<std::string, long long> figures = Named_Figures(first.screen);
  ASSERT_EQ(figures.size(), limits.size()) << first.screen;
  std::string raised;
  for (const auto& [key, value] : limits) {
    ASSERT_EQ(figures.count(key), 1u) << key << "\n" << first.screen;
    EXPECT_GT(figures.at(key), value) << key << "\n" << first.screen;
    raised += key + " = " + std::to_string(figures.at(key)) + " !\n";
  }
  const Console_Outcome next = r.run(raised);
  EXPECT_EQ(next.status, 0) << raised << next.screen;
  EXPECT_EQ(next.screen.find("To overcome this problem"), std::string::npos) << next.screen;
  EXPECT_EQ(r.results(next), Default_Results(job)) << raised;
}

}  // namespace engine::console::testing
