/*
 * Checks how the working folder is stored and how date stamps are laid out. The folder tests read
 * the global Work_Directory after each call, since a result of false can still leave a new path
 * there. The stamp tests pass a fixed reading, so exact text can be compared.
 */
#include "orbelin/text/work_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace orbelin::text {
namespace {

const char sep = static_cast<char>(std::filesystem::path::preferred_separator);

TEST(WorkDirectory, AddsThePlatformSeparatorOnce) {
  // Separators at the end are stripped so that the expected value, folder + sep, holds exactly
  // one.
  std::string folder = std::filesystem::temp_directory_path().string();
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  EXPECT_TRUE(Set_Work_Directory(folder + "   "));
  EXPECT_EQ(Work_Directory, folder + sep);
  EXPECT_TRUE(Set_Work_Directory(folder + sep));
  EXPECT_EQ(Work_Directory, folder + sep);
  // A folder given with the other separator keeps it.
  EXPECT_FALSE(Set_Work_Directory("C:\\data\\"));
  EXPECT_EQ(Work_Directory, "C:\\data\\");
  EXPECT_FALSE(Set_Work_Directory(folder + sep + "no_such_folder_here"));
  EXPECT_EQ(Work_Directory, folder + sep + "no_such_folder_here" + sep);
  EXPECT_FALSE(Set_Work_Directory("    "));
  EXPECT_EQ(Work_Directory, "");
}

TEST(WorkDirectory, LongPathsAreCutAt512) {
  std::string full(512, 'a');
  Set_Work_Directory(full);
  EXPECT_EQ(Work_Directory, full);
  // 600 characters are cut to 512, which leaves no room for a separator.
  Set_Work_Directory(std::string(600, 'b'));
  EXPECT_EQ(Work_Directory.size(), 512u);
}

TEST(DateTime, LineAndTextShowOneMoment) {
  Clock_Reading t{2014, 3, 5, 9, 7, 3, 250};
  std::ostringstream out;
  std::string text;
  Write_Date_Time(t, &out, &text);
  EXPECT_EQ(out.str(), " => Date: 05/03/2014  Time: 09:07:03.250\n");
  EXPECT_EQ(text, "#   Date: 05/03/2014  Time: 09:07:03.250");
  EXPECT_EQ(text.size(), 40u);
  Write_Date_Time(t, nullptr, &text, 20);
  EXPECT_EQ(text, "#   Date: 05/03/2014");
  Write_Date_Time(t, nullptr, &text, 12);
  EXPECT_EQ(text, "#   Date: 05");
  std::ostringstream now;
  Write_Date_Time(&now);
  // The clock's value varies but its length does not: 4 for " => ", 36 for the stamp, 1 for the
  // newline.
  EXPECT_EQ(now.str().size(), 41u);
}

}  // namespace
}  // namespace orbelin::text
