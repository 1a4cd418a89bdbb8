/*
 * Runs READ_INPUT_FILE on small jobs written to a temporary folder and checks the state, the
 * console report and the message boxes. The fixture makes that folder the current directory, so
 * the plain file names inside a job resolve there, and a scripted GUI backend records the boxes
 * instead of showing them. The state lives as long as one test, so several Read calls in a test
 * act like successive jobs on the same state, and some checks depend on what an earlier job left.
 */
#include "visualiser/jobfile/input_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "guikit/scripted_backend.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_variants_test.h"

namespace visualiser::jobfile {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own, where the job names its files.
class Job_File : public ::testing::Test {
 protected:
  void SetUp() override {
    script_ = &guikit::Use_Scripted_Backend();
    // The process id and the test name keep runs that go on side by side out of each other's
    // folders.
    folder_ = fs::temp_directory_path() /
              ("quendra_job_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    // The process leaves the folder before it is deleted, since some systems refuse to remove the
    // current directory.
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  static void Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a reader opens it.
    std::ofstream(name) << text;
  }
  // Reads the job text as "job.qrl"; returns the console report.
  std::string Read(const std::string& job) {
    Write("job.qrl", job);
    st.Input_File = "job.qrl";
    std::ostringstream console;
    READ_INPUT_FILE(st, console);
    return console.str();
  }
  // Collects the message texts recorded since the last clear, leaving out the repeated "Error
  // Message". Tests that count boxes clear script_->calls before each job.
  std::vector<std::string> Error_Boxes() const {
    std::vector<std::string> texts;
    for (const auto& call : script_->Calls("message_box"))
      for (const auto& t : call.texts)
        if (t != "Error Message") texts.push_back(t);
    return texts;
  }

  state::Quendra_State st;
  guikit::Script* script_ = nullptr;
  fs::path folder_, previous_;
};

// The title holds the word "cell" to show that a keyword counts only as the first word of its
// line.
constexpr char Iron[] =
    "TITLE bcc iron, the word cell in a title\n"
    "CELL 2.8665 2.8665 2.8665 90 90 90\n"
    "SPGR I m -3 m\n"
    "ATOM Fe Fe 0 0 0 0.0 1.0\n";

TEST_F(Job_File, WithoutVisualiserKeywordsTheDefaultsHoldAndIntensitiesAreCalculated) {
  const std::string console = Read(std::string(Iron) + "RADIATION neutrons\n");
  const auto& rs = st.Recip;
  ASSERT_FALSE(rs.Error_Flag) << (Error_Boxes().empty() ? "" : Error_Boxes()[0]);
  EXPECT_NE(console.find("-----  Output screen of the program Quendra  -----"), std::string::npos);
  EXPECT_EQ(st.Title, "bcc iron, the word cell in a title");
  EXPECT_EQ(rs.N_Display_Cells, 1);
  EXPECT_FLOAT_EQ(rs.D_Min, 1.0f);
  EXPECT_FLOAT_EQ(st.D_Max, 50.0f);
  EXPECT_FLOAT_EQ(rs.Wavelength, 1.54056f);
  EXPECT_EQ(rs.Diff_Geometry, -1);
  EXPECT_FLOAT_EQ(rs.Det_Distance, 0.0f);
  // With the default resolution of 1.0 the limits are -1/1.0 and 1/1.0.
  EXPECT_EQ(rs.Xyz_Limits[2], (std::array<float, 2>{-1.0f, 1.0f}));
  EXPECT_EQ(st.Radiation_Code, "NUC");
  // Generated to sin(theta)/lambda = 1/d_min = 1: body-centred, h+k+l even.
  ASSERT_GT(rs.Obs_Reflections.NRef, 0);
  for (const auto& r : rs.Obs_Reflections.Ref) {
    // An odd negative sum leaves -1 here, so it fails the check as well.
    EXPECT_EQ((r.H[0] + r.H[1] + r.H[2]) % 2, 0);
    EXPECT_LE(r.S, 1.0f + 1e-5f);
    // Two iron atoms in the cell, at rest: |F|^2 = (2 b)^2 for every reflection.
    EXPECT_NEAR(r.Fc, rs.Obs_Reflections.Ref[0].Fc, 1e-3 * rs.Obs_Reflections.Ref[0].Fc);
  }
  EXPECT_GT(rs.Obs_Reflections.Ref[0].Fc, 0.0f);
  EXPECT_FALSE(rs.Ed_Mode || rs.Angle_Mode);
}

TEST_F(Job_File, CellsWavelengthAndResolutionLines) {
  Read(std::string(Iron) +
       "CELL 4 5 6 90 90 90\nCELL 7 8 9 90 100 90\nCELL 1 1 1 90 90 90\n"
       "D_MIN\nDMIN 0.8 0.5\nLAMBDA 1.5 2.0\n");
  const auto& rs = st.Recip;
  ASSERT_FALSE(rs.Error_Flag);
  // The iron cell and the next two fill the display cells; the fourth CELL line is ignored without
  // an error.
  EXPECT_EQ(rs.N_Display_Cells, 3);
  EXPECT_FLOAT_EQ(rs.Display_Cells[1].Lengths[1], 5.0f);
  EXPECT_FLOAT_EQ(rs.Display_Cells[2].Angles[1], 100.0f);
  // D_MIN has no number, so DMIN is used, and of its two numbers the first.
  EXPECT_FLOAT_EQ(rs.D_Min, 0.8f);
  // 1 / 0.8 = 1.25.
  EXPECT_FLOAT_EQ(rs.Xyz_Limits[0][1], 1.25f);
  EXPECT_FLOAT_EQ(rs.Wavelength, 1.5f);

  struct Case {
    std::string lines, message;
  };
  // Each entry is added to a job that is otherwise good, so the one box it raises must come from
  // that line.
  const std::vector<Case> failures = {
      {"CELL 4 5 6 90 90\n", "The number of items for defining the Cell Parameters is wrong"},
      {"WAVE 1.5 2.0\n", "Error reading the Wavelength"},
      {"DETSAMP 100 200\n", "Error reading the Distance between Detector and Sample"},
      {"DIFGEOM 1 2\n", "Error reading the Diffractometer Geometry"},
      {"HKLFIL none.hkl\n", "Reflection file not found. Please check it!"},
      {"ELDFIL none.ed\n", "Electron diffraction file not found. Please check it!"},
  };
  for (const auto& c : failures) {
    // Boxes from the earlier cases are dropped, so the count of one below belongs to this job
    // alone.
    script_->calls.clear();
    Read(std::string(Iron) + c.lines);
    EXPECT_TRUE(rs.Error_Flag) << c.lines;
    ASSERT_EQ(Error_Boxes().size(), 1u) << c.lines;
    EXPECT_EQ(Error_Boxes()[0], c.message);
  }
  // An empty name fails without a box.
  script_->calls.clear();
  // The name is trimmed before the test for emptiness, so blanks count as no name.
  st.Input_File = "  ";
  std::ostringstream console;
  READ_INPUT_FILE(st, console);
  EXPECT_TRUE(rs.Error_Flag);
  EXPECT_TRUE(Error_Boxes().empty());
}

TEST_F(Job_File, ReflectionFileKeepsItsReflectionsOnlyWhenTheyCarryNoCalculatedIntensity) {
  // The third line is short on purpose. The last one has five numbers, and that is what makes the
  // job keep this list.
  Write("five.hkl", "1 1 0 100.0 5.0\n2 0 0 50.0 3.0\n1 2 0\n2 1 1 20.0 2.0\n");
  Read(std::string(Iron) + "RADIATION neutrons\nHKLFIL five.hkl\n");
  const auto& list = st.Recip.Obs_Reflections;
  ASSERT_FALSE(st.Recip.Error_Flag);
  // The short line keeps its place, so there are four records and not three.
  ASSERT_EQ(list.NRef, 4);
  EXPECT_EQ(list.Ref[0].H, (orbelin::Vec3I{1, 1, 0}));
  EXPECT_FLOAT_EQ(list.Ref[0].Fo, 100.0f);
  EXPECT_FLOAT_EQ(list.Ref[0].SFo, 5.0f);
  // In a cubic cell sin(theta)/lambda is sqrt(h*h + k*k + l*l) / (2a); for 2 0 0 that is 0.5 * 2 /
  // 2.8665, about 0.349.
  EXPECT_NEAR(list.Ref[1].S, 0.5f * 2.0f / 2.8665f, 1e-6);  // sin(theta)/lambda
  // The line of three numbers: a reflection 0 0 0 with nothing.
  EXPECT_EQ(list.Ref[2].H, (orbelin::Vec3I{0, 0, 0}));
  EXPECT_EQ(list.Ref[2].Fo, 0.0f);
  // Calculated: the allowed reflections all alike, |F|^2 = (2 b_Fe)^2.
  EXPECT_GT(list.Ref[0].Fc, 0.0f);
  // 2 1 1 has an even index sum, so it is allowed and has the same intensity as 1 1 0.
  EXPECT_NEAR(list.Ref[3].Fc, list.Ref[0].Fc, 1e-3 * list.Ref[0].Fc);

  Write("six.hkl", "1 1 0 100.0 90.0 5.0\n");
  Read(std::string(Iron) + "HKLFIL six.hkl\n");
  EXPECT_GT(st.Recip.Obs_Reflections.NRef, 1);  // replaced by the generated list
  // The job has no RADIATION line, and X-rays are the fallback.
  EXPECT_EQ(st.Radiation_Code, "XRA");

  // Without atoms the file's own calculated intensities stay.
  Read("CELL 4 4 4 90 90 90\nSPGR P 1\nHKLFIL six.hkl\n");
  ASSERT_EQ(st.Recip.Obs_Reflections.NRef, 1);
  EXPECT_FLOAT_EQ(st.Recip.Obs_Reflections.Ref[0].Fc, 90.0f);
  EXPECT_FLOAT_EQ(st.Recip.Obs_Reflections.Ref[0].SFo, 5.0f);
}

TEST_F(Job_File, ObservedSpotsAndTheirFailuresKeepWhatWasRead) {
  // The heading has no numbers and "1 1 1" has three, so two of the four lines are spots.
  Write("spots.obs", "h k l I\n0.5 1 0 12\n1 1 1\n-1 0.25 2 40\n");
  Read(std::string(Iron) + "REFFIL spots.obs\nD_MIN 0.7\n");
  ASSERT_FALSE(st.Recip.Error_Flag);
  ASSERT_EQ(st.Obs_Refl.size(), 2u);
  // The intensity sits in the last of seven places, after three zeros.
  EXPECT_EQ(st.Obs_Refl[1], (state::Obs_Spot{-1, 0.25f, 2, 0, 0, 0, 40}));
  EXPECT_EQ(st.Recip.Measured_Count, 2);
  // Calls that switch the busy cursor on and off come in pairs, so an odd count would mean it was
  // left on.
  EXPECT_EQ(script_->Calls("busy_cursor").size() % 2, 0u);

  Write("empty.obs", "h k l I\n1 2 3\n");
  Read(std::string(Iron) + "REFFIL empty.obs\nD_MIN 0.7\n");
  EXPECT_TRUE(st.Recip.Error_Flag);
  EXPECT_EQ(Error_Boxes().back(), "No valid reflections information could be read for empty.obs");
  // D_MIN stands after REFFIL in the file but is taken earlier by the reader: the order of the
  // steps decides, not the order of the lines.
  EXPECT_FLOAT_EQ(st.Recip.D_Min, 0.7f);  // read before the failure
  EXPECT_GT(st.Recip.Obs_Reflections.NRef, 0);
  EXPECT_EQ(st.Obs_Refl.size(), 2u);  // the earlier spots stay
}

TEST_F(Job_File, ElectronDiffractionAndAngleFiles) {
  Write("planes.ed", "camera_constant 2\nreciprocal_bases\n0.5 0.6 90 0 P\n0.4 0.6 80 10\n");
  Write("angles.dat", "10 20 30\n");
  const std::string console =
      Read(std::string(Iron) + "ELDFIL planes.ed\nANGFIL angles.dat\nDIFGEOM 1\n");
  const auto& rs = st.Recip;
  ASSERT_FALSE(rs.Error_Flag);
  // The job asks for geometry 1, but the electron-diffraction file sets 5.
  EXPECT_EQ(rs.Diff_Geometry, 5);
  EXPECT_TRUE(rs.Ed_Mode && rs.Angle_Mode);
  ASSERT_EQ(rs.Angle_Records.size(), 1u);
  EXPECT_EQ(rs.Angle_Records[0].omega, 0.0f);  // no line is read for planes
  // The name of the angle file replaces that of the reflection file.
  EXPECT_EQ(st.Hkl_File, "angles.dat");
  EXPECT_EQ(rs.N_Ed_Planes, 2);
  // The plane 0.4 0.6 80 10 with camera constant 2: both lengths are doubled to 0.8 and 1.2, while
  // the angles are not scaled.
  EXPECT_NE(console.find("       0.8000       1.2000      80.0000      10.0000          P\n"),
            std::string::npos)
      << console;

  Write("nb2d.dat", "1 2 3 4 5\n-10 5 33.5 0.1 -0.2\n");
  Read(std::string(Iron) + "ANGFIL nb2d.dat\nDIFGEOM 4\n");
  ASSERT_FALSE(rs.Error_Flag);
  ASSERT_EQ(rs.Angle_Records.size(), 2u);
  const auto& a = rs.Angle_Records[1];
  // The five numbers go to gamma, nu, omega and the two detector coordinates; chi and phi are
  // skipped and stay zero.
  EXPECT_EQ((std::array<float, 7>{a.gamma, a.nu, a.omega, a.chi, a.phi, a.det_x, a.det_z}),
            (std::array<float, 7>{-10, 5, 33.5f, 0, 0, 0.1f, -0.2f}));

  // The file has five numbers on each line, but code 1 asks for four and code 0 for three; code 7
  // lies outside the known range.
  for (const auto& [geometry, message] : std::vector<std::pair<std::string, std::string>>{
           {"1", "Error reading the angles for (4C+0D)"},
           {"0", "Error reading the angles for (bisecting geometry)"},
           {"7", "Diffractometer Geometry not known!"}}) {
    Read(std::string(Iron) + "ANGFIL nb2d.dat\nDIFGEOM " + geometry + "\n");
    EXPECT_TRUE(rs.Error_Flag);
    EXPECT_EQ(Error_Boxes().back(), message);
    // The good job before the loop left this flag set, so the check also shows that a new job
    // clears it.
    EXPECT_FALSE(rs.Angle_Mode);
  }
}

// Every text file a job reads (the job itself, its reflection, spot,
// electron-diffraction and angle files), in each form users write it (tabs
// between and after fields, a line that starts with a tab, a byte-order
// mark, Windows line ends), reads as the file itself: the same report and
// the same reflections, spots, planes and angles.
TEST_F(Job_File, EveryFileOfAJobInEachFormUsersWriteItReadsAsItself) {
  const std::map<std::string, std::string> files = {
      {"job.qrl", std::string(Iron) + "RADIATION neutrons\nHKLFIL five.hkl\nREFFIL spots.obs\nD_MIN 0.7\n"
                                      "ELDFIL planes.ed\nANGFIL angles.dat\nDIFGEOM 1\nLAMBDA 1.5 2.0\n"},
      {"five.hkl", "1 1 0 100.0 5.0\n2 0 0 50.0 3.0\n2 1 1 20.0 2.0\n"},
      {"spots.obs", "h k l I\n0.5 1 0 12\n-1 0.25 2 40\n"},
      {"planes.ed", "camera_constant 2\nreciprocal_bases\n0.5 0.6 90 0 P\n0.4 0.6 80 10\n"},
      {"angles.dat", "10 20 30\n"}};
  // Writes the whole set of files again with one of them replaced, runs the job and turns the
  // result into text for comparison. Binary mode keeps the line ends of a variant exactly as
  // given.
  const auto read = [&](const std::string& file, const std::string& text) {
    for (const auto& [name, content] : files)
      if (name != "job.qrl") std::ofstream(name, std::ios::binary) << (name == file ? text : content);
    std::ofstream("job.qrl", std::ios::binary) << (file == "job.qrl" ? text : files.at("job.qrl"));
    st.Input_File = "job.qrl";
    std::ostringstream got;
    READ_INPUT_FILE(st, got);
    const auto& rs = st.Recip;
    // The error flag belongs in the text because a failing job keeps values from the run before,
    // which could otherwise pass for a good result.
    got << st.Title << '|' << rs.Error_Flag << '|' << rs.D_Min << '|' << rs.Wavelength << '|' << rs.N_Ed_Planes << '\n';
    for (const auto& r : rs.Obs_Reflections.Ref) got << r.H[0] << r.H[1] << r.H[2] << ' ' << r.Fo << ' ' << r.SFo << '\n';
    for (const auto& s : st.Obs_Refl)
      for (float v : s) got << v << (&v == &s.back() ? '\n' : ' ');
    for (const auto& a : rs.Angle_Records) got << a.gamma << ' ' << a.nu << ' ' << a.omega << '\n';
    return got.str();
  };
  for (const auto& [name, text] : files) {
    const std::string reference = read(name, text);
    // Makes sure the reference is itself a good reading, with no error, D_Min 0.7, wavelength 1.5,
    // two planes and 1 1 0 as first reflection; otherwise two equal failures would pass.
    ASSERT_NE(reference.find(" title|0|0.7|1.5|2\n110 100 5"), std::string::npos) << reference;
    for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
      SCOPED_TRACE(name + ", " + v.name);
      EXPECT_EQ(read(name, v.text), reference);
    }
  }
}

// A job file that is not text, or whose structure cannot be read (cut short,
// a statement missing), fails with a box that names the file and the line.
TEST_F(Job_File, AFileThatIsNotTextOrIsCutShortIsNamedWithItsLine) {
  struct Case {
    std::string text, message;
  };
  // The first text is built with an explicit length because it holds zero bytes, where a plain
  // literal would end. "\x7f" stands apart from "ELF" because the E would be read as another
  // hexadecimal digit. The second text stops after two coordinates, and the third in the middle of
  // the space group keyword.
  const std::vector<Case> cases = {
      {std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n\x03\0>\0\x01\n", 18),
       "The file job.qrl is not a text file: line 1 holds characters that are not text"},
      {"TITLE PbSO4\nCELL 8.4868 5.4013 6.9646 90 90 90\nSPGR P n m a\nATOM Pb Pb 0.19 0.25 0.16 1.0 0.5\n"
       "ATOM S S 0.0694 0.25",
       "Error reading Coordinates of atom:S (file job.qrl, line 5: ATOM S)"},
      {"TITLE PbSO4\nCELL 8.4868 5.4013 6.9646 90 90 90\nSP",
       "Problems reading the Space Group symbol/number (file job.qrl: no Spgr, Spaceg, Gen or Symm statement)"},
  };
  for (const Case& c : cases) {
    script_->calls.clear();
    Read(c.text);
    EXPECT_TRUE(st.Recip.Error_Flag) << c.message;
    ASSERT_EQ(Error_Boxes().size(), 1u) << c.message;
    // The text is trimmed first, so blanks around the message do not matter.
    EXPECT_EQ(orbelin::text::Trim(Error_Boxes()[0]), c.message);
  }
}

TEST_F(Job_File, DetectorBlockStartsAtALineOfItsOwn) {
  Read(std::string(Iron) + "psd_data 3\nname_inst D19\n");
  // The 3 after the keyword keeps the block closed, so the name_inst line is ignored.
  EXPECT_TRUE(st.Psd_Name.empty());
  Read(std::string(Iron) +
       "  PSD_DATA   \n  name_inst   D19-banana-detector\nnh_nv_pixels 320 128\n");
  // The name is cut to 12 characters and keeps its case, while the keywords may be written in
  // either case.
  EXPECT_EQ(st.Psd_Name, "D19-banana-d");
  EXPECT_EQ(st.Psd.nx, 320);
  EXPECT_EQ(st.Psd.nz, 128);
  // The job gives no distance or shape, so these are the defaults stored when the block opens.
  EXPECT_FLOAT_EQ(st.Psd.distance, 764.0f);
  EXPECT_EQ(st.Psd.shape, 3);
}

}  // namespace
}  // namespace visualiser::jobfile

