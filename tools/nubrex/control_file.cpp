/*
 * Runs a whole data reduction: it takes the settings from a control file or from console answers,
 * checks the file names, then calls the reading, ordering, symmetry, grouping and writing steps in
 * a fixed order. The steps share one Nubrex_Run, which carries the settings, the reflection table,
 * the console and the output files. A problem is reported through Stop_Run, whose exception
 * unwinds to Nubrex_Main; there the output files are discarded and the status is returned. The
 * outputs are opened only after the settings and names have passed their checks, and they are
 * closed together after the last step.
 */
#include "tools/nubrex/control_file.h"

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "tools/nubrex/output_files.h"
#include "tools/nubrex/reduction.h"
#include "tools/nubrex/reflection_formats.h"
#include "tools/nubrex/twin_laws.h"

namespace tools::nubrex {

namespace fs = std::filesystem;
namespace text = orbelin::text;

// Does not return. Callers rely on this and go on without an else, using what they have just
// checked. The message is flushed before the throw so that it is on the console whatever happens
// next.
void Stop_Run(Nubrex_Run& r, const std::string& message) {
  r.console() << message << '\n';
  r.console().flush();
  throw Nubrex_Stop{1};
}

namespace {

// The banner, with the suite's release.
std::vector<std::string> banner() {
  return {"       ===============================", "       DATA REDUCTION PROGRAM: Nubrex",
          "       ===============================",
          "       " + orbelin::text::Release_Credit(), "       "};
}

bool get_line(std::istream& in, std::string& s) {
  return orbelin::text::Read_Text_Line(in, s);
}

// The values of a keyword line read in free form; a line whose values
// cannot be read stops the run.
template <class T>
void keyword_values(Nubrex_Run& r, const std::string& values, std::span<T> v,
                    const std::string& keyword, int line_number, const char* message = nullptr) {
  int count = 0;
  if (!text::Read_List(values, v, count)) {
    // A message from the caller replaces the general one; as Stop_Run throws, the text with
    // keyword and line number is built only when none was given.
    if (message != nullptr) Stop_Run(r, message);
    Stop_Run(r, " => Error reading the values of " + keyword + " in line " +
                    std::to_string(line_number) + " of the control file: " +
                    std::string(text::Trim(values)));
  }
}

// End of input stops the run instead of passing for an empty answer. An empty line is returned as
// it is, and the caller decides what it means.
std::string answer_line(Nubrex_Run& r, const std::string& prompt) {
  r.console() << prompt << '\n';
  std::string s;
  if (!get_line(*r.in, s)) Stop_Run(r, " => End of input: the run stops");
  return s;
}

void answer_values(Nubrex_Run& r, const std::string& prompt, std::span<float> v) {
  r.console() << prompt << '\n';
  int count = 0;
  // Reads from the stream itself, not from a line fetched before. On failure eof() tells input
  // that has run out from an answer that cannot be read as numbers.
  if (!text::Read_List_Records(*r.in, v, count))
    Stop_Run(r, r.in->eof() ? " => End of input: the run stops"
                            : " => The answer to \"" + std::string(text::Trim(prompt)) +
                                  "\" cannot be read");
}

// The order of the questions is also the order of the lines when the answers are redirected from a
// file. The vector and the matrix are read only after an answer that begins with y or Y, so a "no"
// must not be followed by values.
void ask_questions(Nubrex_Run& r) {
  Reduction_Run& run = r.run;
  run.input_file = text::Adjust_Left(answer_line(r, " => Give the name of the input file: "));
  run.input_file = std::string(text::Trim(run.input_file));
  run.output_code = std::string(
      text::Trim(answer_line(r, " => Give the code of the output file (xx for xx.out,xx.int): ")));
  std::string a = text::Adjust_Left(answer_line(r, " => Is there a propagation vector?:"));
  // An empty answer becomes a blank, which counts as no; without the test a[0] would not be a
  // character of the answer.
  run.answer = a.empty() ? ' ' : a[0];
  if (run.answer == 'y' || run.answer == 'Y') {
    answer_values(r, " => Give the propagation vector: ", run.kvec);
    run.kvec_given = true;
  }
  a = text::Adjust_Left(answer_line(r, " => Do you want to change the indexation?:"));
  // Overwrites the answer about the propagation vector, so after the questions run.answer tells
  // whether the indices are transformed. The TRANS keyword sets the same field to 'y'.
  run.answer = a.empty() ? ' ' : a[0];
  if (run.answer == 'y' || run.answer == 'Y') {
    float v[9];
    answer_values(r, " => Give the transformation matrix (by rows):", v);
    // The nine values are stored row by row: the sixth, v[5], goes to trans[1][2].
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) run.trans[i][j] = v[3 * i + j];
    run.trans_given = true;
  }
  float kind[1];
  answer_values(r,
                " => Raw data (hkl F2 sigma - 1) or angles also given ( hkl F2 sigma twotheta, .. "
                "-2): ",
                kind);
  // The kind is read as a float, so an answer of 2.5 is refused here instead of being cut to 2 by
  // the cast below.
  if (kind[0] != std::floor(kind[0])) Stop_Run(r, " => The data kind must be an integer");
  run.data_kind = static_cast<int>(kind[0]);
}

// The same file, whether or not both names exist yet.
bool same_file(const std::string& a, const std::string& b) {
  // With both files present, equivalent() compares the files themselves, so a link to the input is
  // recognised. If either is missing only the names are left to compare, made absolute and with
  // "." and ".." parts resolved: "a.out" equals "./x/../a.out".
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

void remove_temporaries(Nubrex_Run& r) {
  // A run can stop before these files are opened, or after only some of them are, so discard() is
  // called on files in any of these states.
  for (orbelin::text::Replacing_File* f : {&r.lst, &r.int_file, &r.rej}) f->discard();
}

}  // namespace

void Read_Control_Keywords(Nubrex_Run& r, std::istream& in, int line_number) {
  Reduction_Run& run = r.run;
  std::string raw;
  while (get_line(in, raw)) {
    ++line_number;
    // The cut to 132 characters comes before the leading blanks are dropped, so indentation uses
    // up part of that width.
    std::string line = text::Adjust_Left(raw.substr(0, 132));
    if (line.empty() || line[0] == '!') continue;
    // The key is the first five characters in upper case, filled with blanks: "wave 1.54" gives
    // "WAVE ", which is why the shorter keywords are compared with a trailing blank. A longer word
    // counts by its start, as STATISTICS does for STATI.
    std::string key = line.substr(0, 5);
    key.resize(5, ' ');
    key = text::Upper_Case(key);
    const std::string values = line.size() > 5 ? line.substr(5) : std::string();
    if (key == "KVEC ") {
      keyword_values(r, values, std::span<float>(run.kvec), "KVEC", line_number,
                     " => Error reading the propagation vector");
      run.kvec_given = true;
    } else if (key == "TRANS") {
      float v[9];
      // The values start one character later than for the other keywords, so a sixth letter
      // attached to TRANS is skipped and not read as a value.
      keyword_values(r, line.size() > 6 ? line.substr(6) : std::string(), std::span<float>(v),
                     "TRANS", line_number);
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) run.trans[i][j] = v[3 * i + j];
      run.trans_given = true;
      run.answer = 'y';
    } else if (key == "SCALE") {
      keyword_values(r, values, std::span<float>(&run.scale, 1), "SCALE", line_number);
      run.scale_given = true;
    } else if (key == "STATI") {
      run.stat_errors = true;
    } else if (key == "SPGR ") {
      run.spg_symbol = text::Adjust_Left(values).substr(0, 20);
      run.spg_symbol = std::string(text::Trim_Right(run.spg_symbol));
    } else if (key == "EPSIL") {
      keyword_values(r, values, std::span<float>(&run.epsilon, 1), "EPSIL", line_number);
      run.epsilon_given = true;
    } else if (key == "NFRDL") {
      run.friedel = false;
    } else if (key == "CELL ") {
      float v[6];
      keyword_values(r, values, std::span<float>(v), "CELL", line_number);
      // The error flag is state of the library and not of this run, so it is reset before the cell
      // is built and tested right after. The six values are three lengths followed by three
      // angles.
      orbelin::crystal::Init_Err_Crystal_Metrics();
      orbelin::crystal::Build_Crystal_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, run.cell);
      if (orbelin::crystal::Crystal_Metrics_Error.flag)
        Stop_Run(r, " => The CELL line " + std::to_string(line_number) +
                        " of the control file describes no cell:" +
                        orbelin::crystal::Crystal_Metrics_Error.message);
      run.cell_given = true;
    } else if (key == "WAVE ") {
      keyword_values(r, values, std::span<float>(&run.lambda, 1), "WAVE", line_number);
      run.wave_given = true;
    } else if (key == "HKL_T") {
      // Replaces the kind 1 that Nubrex_Main sets before the keywords are read.
      keyword_values(r, values, std::span<int>(&run.data_kind, 1), "HKL_T", line_number);
    } else if (key == "WARN ") {
      keyword_values(r, values, std::span<float>(&run.warn_level, 1), "WARN", line_number);
    } else if (key == "POWDE") {
      run.powder_output = true;
    } else if (key == "TWIN ") {
      // Hands over the stream itself: the lines after TWIN are consumed there, and this loop goes
      // on with whatever line comes next.
      Read_Twin_Laws(r, in);
      run.twin_given = true;
      // Copies the wavelength as it stands at this point, so a WAVE line has to come before TWIN
      // for its value to be taken here.
      if (r.twin.ub_given) r.twin.wavelength = run.lambda;
    } else if (key == "DOMAI") {
      run.domain_average = true;
    }
  }
}

// Does more than write: it scales the reflections in the table and replaces the propagation vector
// by its transformed value. It must therefore run once, after the reflections are read and before
// any step that uses these values; a second call would scale and transform again.
void Write_Run_Header(Nubrex_Run& r) {
  Reduction_Run& run = r.run;
  std::ostream& o = r.lst;
  for (const std::string& b : banner()) o << b << '\n';
  o << " Control file: " << (run.from_control_file ? std::string(text::Trim(run.control_file)) : "interactive")
    << '\n';
  const std::string code(text::Trim(run.output_code));
  o << " Input   file: " << text::Trim(run.input_file) << '\n'
    << " Output  file: " << code << ".out\n"
    << " Reflex  file: " << code << ".int\n"
    << " Reject  file: " << code << ".rej\n\n\n";
  const char* angles_items = " For reading the items: Numor, h k l Int Sigma theta omega chi phi";
  switch (run.data_kind) {
    case 0:
      o << " Format of the reflections file =>  ShelX-like format h k l intens sigma (3i4,2f8.2)\n";
      break;
    case 1:
      o << " Format of the reflections file =>  FREE format:  h k l intens sigma \n";
      break;
    case 2:
      o << " Data from a four-circle integration program (two lines per reflection) *.fsq\n"
        << " Format of the reflections file =>  (i6,3f7.3,2f10.2,3f8.2) \n"
        << " For reading the items: Numor, h k l Int Sigma gamma nu phi\n";
      break;
    case 3:
      o << " Data in Quorvane *.int format           \n"
        << " Format of the reflections read in the file \n"
        << " For reading the items:  h k l Int Sigma angles(1:4)\n";
      break;
    case 4:
      o << " Data from a four-circle integration program (1 line per reflection, integer hkl)\n"
        << " Format of the reflections file =>  (i6,3i4,2f10.2,4f8.2) \n"
        << angles_items << '\n';
      break;
    case 5:
      o << " Data from a four-circle integration program (1 line per reflection, real hkl)\n"
        << " Format of the reflections file =>  (i6,3f6.2,f8.0,f4.0,4f8.2) \n"
        << angles_items << '\n';
      break;
    case 6:
      o << " Data from the integration program as produced for Lx02 of laboratory ZQJ\n"
        << " Format of the reflections file =>  (i4,3f6.2,2f10.2,4f8.2) \n"
        << angles_items << '\n';
      break;
    case 7:
      // The format printed here is the one held in the run, unlike the fixed texts of the other
      // kinds, and the item list gains ivk when a propagation vector was given.
      o << " Data from Lx07 in format adequate for Quorvane\n"
        << " Format of the reflections file => " << text::Trim(run.read_format) << '\n'
        << (run.kvec_given
                ? " For reading:  h k l ivk Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar \n"
                : " For reading:  h k l Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar \n");
      break;
    case 8:
      o << " Data from Nx04 file (1 line per reflection) *.bpbres (hkl-real) Nx04-QXV\n"
        << " Format of the Flipping Ratio reflections file =>  (i8,6f8.3,2f10.2) \n"
        << " For reading the items: Numor, h k l omega gamma nu R Sigma(R) \n";
      break;
    case 9:
      o << " Data from a modified four-circle integration program (real hkl, wide fields)\n"
        << " Format of the reflections file =>  (i6,3f10.4,2f10.2,4f8.2) \n"
        << angles_items << '\n';
      break;
    default:
      break;
  }
  // A kind outside 0 to 9 matches no case above, so it gets neither a description nor this blank
  // line.
  if (run.data_kind >= 0 && run.data_kind <= 9) o << '\n';
  o << " => Number of reflections read: " << text::Write_I(r.table.n_refl(), 6) << '\n';
  if (run.scale_given) {
    o << " => A scale factor " << text::Write_F(run.scale, 8, 4)
      << " has been applied to intensities and sigmas \n";
    // Intensity and sigma take the same factor, which keeps their ratio: 200 and 10 scaled by 0.5
    // become 100 and 5, still 20 to 1.
    for (Reflection& x : r.table.rows) {
      x.intensity *= run.scale;
      x.sigma *= run.scale;
    }
  }
  // For lines that belong both on the console and in the listing; the other lines of the header go
  // to the listing only.
  const auto both = [&](const std::string& s) {
    r.console() << s << '\n';
    o << s << '\n';
  };
  if (run.hkl_real) both(" => hkl indices will be treated as real numbers ");
  if (run.kvec_given) {
    o << " => Input propagation vector: ";
    for (float v : run.kvec) o << text::Write_F(v, 8, 4);
    o << '\n';
  }
  both(run.stat_errors
           ? " => Statistical errors are considered for sigmas of average intensisites "
             "(propagation error formula)"
           : " => Statistics is NOT considered for sigmas of average intensities: exp. variance "
             "weighted with 1/sigmas^2");
  if (run.trans_given) {
    o << " => Input indices trasformed with matrix: \n";
    const char* lead[] = {"         (Hnew)     (", "         (Knew)  =  (", "         (Lnew)     ("};
    const char* tail[] = {" )   (Hold)", " )   (Kold)", " )   (Lold)"};
    for (std::size_t i = 0; i < 3; ++i) {
      o << lead[i];
      for (float v : run.trans[i]) o << text::Write_F(v, 7, 2);
      o << tail[i] << '\n';
    }
    if (run.kvec_given) {
      // Each new component needs all three old ones, so the result is built apart and assigned
      // afterwards. With rows (0 1 0), (1 0 0), (0 0 -1) the vector (0.5, 0, 0) becomes (0, 0.5,
      // 0).
      Vec3F k{};
      for (std::size_t i = 0; i < 3; ++i)
        k[i] = run.trans[i][0] * run.kvec[0] + run.trans[i][1] * run.kvec[1] +
               run.trans[i][2] * run.kvec[2];
      // From here on the run holds the transformed vector; the one given by the user survives only
      // in the line printed above.
      run.kvec = k;
      o << " => Transformed propagation vector: ";
      for (float v : k) o << text::Write_F(v, 8, 4);
      o << '\n';
    }
  }
}

// Returns 0 after a complete run and the status carried by Nubrex_Stop otherwise. The first
// argument, if not blank, selects the control file; without it the settings are asked for on r.in.
int Nubrex_Main(Nubrex_Run& r, const std::vector<std::string>& args) {
  Reduction_Run& run = r.run;
  try {
    orbelin::text::Text_Input control;
    std::string arg = args.empty() ? std::string() : text::Adjust_Left(args[0]);
    if (!text::Trim(arg).empty()) {
      run.from_control_file = true;
      // The name ends at the first blank and always gets the extension, so "run1" gives run1.red.
      // Without a blank, find() returns npos and substr() takes the whole argument.
      run.control_file = arg.substr(0, arg.find(' ')) + ".red";
      std::error_code ec;
      // On Linux a directory can be opened as an input stream, so the kind of file is tested
      // before the stream.
      if (!fs::is_regular_file(run.control_file, ec))
        Stop_Run(r, " => File: " + run.control_file + " not found!");
      control.open(run.control_file);
      if (!control) Stop_Run(r, " => File: " + run.control_file + " not found!");
      std::string title;
      // The result is not tested: in an empty file the reads of the second and third lines fail
      // below and stop the run there.
      get_line(control, title);
      run.title = title.substr(0, 132);
    } else {
      run.title = " Data reduction on the file: ";
    }
    for (const std::string& b : banner()) r.console() << b << '\n';
    // Set before the keywords are read, so that a WARN line can replace it.
    run.warn_level = 0.25f;
    if (run.from_control_file) {
      std::string l2, l3;
      if (!get_line(control, l2) || !get_line(control, l3))
        Stop_Run(r, " => The control file " + run.control_file +
                        " ends before its third line (input file and output code)");
      // The first six characters are taken as a label whatever they hold, and at most 256 after
      // them are used: "INPFIL data.hkl" gives data.hkl. A line of six characters or fewer gives
      // an empty name, which is refused further down.
      run.input_file = std::string(text::Trim(l2.size() > 6 ? l2.substr(6, 256) : std::string()));
      run.output_code = std::string(text::Trim(l3.size() > 6 ? l3.substr(6, 256) : std::string()));
      r.console() << " => Name of the input file: " << run.input_file << '\n'
                  << " => Code of the output file: " << run.output_code << '\n';
      run.answer = 'n';
      run.data_kind = 1;
      Read_Control_Keywords(r, control, 3);
    } else {
      ask_questions(r);
    }
    if (run.epsilon_given) {
      orbelin::math::Set_Tolerance(run.epsilon);
      r.console() << " => Epsilon for integer/real comparisons set to: "
                  << text::Write_F(run.epsilon, 8, 4) << '\n';
    } else {
      // The default is stored in the run as well as in the math library, so both hold the same
      // tolerance. It is set before the reflections are read and compared.
      run.epsilon = 0.01f;
      orbelin::math::Set_Tolerance(0.01f);
      r.console() << " => Default value of Epsilon for integer/real comparisons : "
                  << text::Write_F(0.01f, 8, 4) << '\n';
    }
    std::error_code ec;
    if (run.input_file.empty() || !fs::is_regular_file(run.input_file, ec))
      Stop_Run(r, " => File: " + run.input_file + " not found!");
    if (run.output_code.empty()) Stop_Run(r, " => The code of the output files is blank!");
    r.out_name = run.output_code + ".out";
    r.int_name = run.output_code + ".int";
    r.rej_name = run.output_code + ".rej";
    // Tested before any output is opened, since otherwise the data could be overwritten by the run
    // that reads them: with the code "x", an input file x.int is refused.
    for (const std::string* n : {&r.out_name, &r.int_name, &r.rej_name})
      if (same_file(run.input_file, *n))
        Stop_Run(r, " => The input file " + run.input_file +
                        " is an output file of the run: give another output code!");
    orbelin::text::Text_Input input(run.input_file);
    if (!input) Stop_Run(r, " => File: " + run.input_file + " not found!");
    // Gives a neutral factor while scale_given stays false, so the header neither scales the table
    // nor mentions a scale.
    if (!run.scale_given) run.scale = 1.0f;
    // A reflection file of the user's under the output name is kept as
    // NAME.bak: an earlier run's opens with the run's whole title and the
    // line the program writes under it (a file whose title only begins
    // with the run's is the user's); a Laue layout has neither, and any
    // file there is kept.
    const std::string second = Int_File_Second_Line(run);
    const orbelin::text::Kept_File kept = orbelin::text::Keep_User_File(
        r.int_name, second.empty() ? orbelin::text::Own_Output_Test{}
                                   : orbelin::text::Whole_Lines_Test({std::string(orbelin::text::Trim_Right(run.title)), second}, 2));
    // Printed before the test for failure, so that the reason is already on the console when the
    // run stops.
    if (kept.action != orbelin::text::Keep_Action::None) r.console() << kept.message(r.int_name) << '\n';
    if (kept.action == orbelin::text::Keep_Action::Failed) Stop_Run(r, " => The output file " + r.int_name + " is not written");
    // Stops at the first file that cannot be created; those opened before it are discarded in the
    // catch block.
    for (const auto& [file, name] : {std::pair{&r.lst, &r.out_name}, std::pair{&r.int_file, &r.int_name},
                                     std::pair{&r.rej, &r.rej_name}})
      if (!file->open(*name))
        Stop_Run(r, " => The output file " + *name + " cannot be created: " + file->reason());
    // The order of these calls matters. The reader fills the table and is also given the open .int
    // file; the header then scales the table and transforms the propagation vector, and the
    // symmetry is set up before equivalents are grouped. The listing, the statistics and the final
    // files come after the grouping.
    Read_Reflection_File(r, input, r.int_file);
    Order_Reflection_List(r);
    Write_Run_Header(r);
    Set_Up_Symmetry(r);
    Group_Equivalents(r);
    Write_Group_Listing(r);
    Equivalence_Statistics(r);
    Write_Int_File(r);
    Write_Reduction_Summary(r);
    orbelin::text::Replacing_File* const files[] = {&r.lst, &r.int_file, &r.rej};
    std::string failed, reason;
    // One call closes all three files, so the success message appears only when the whole set is
    // done. On any other outcome the run stops with the name and the reason filled in by the call.
    if (orbelin::text::Close_Together(files, failed, reason) != orbelin::text::Replace_Outcome::Done)
      Stop_Run(r, " => The output file " + failed + " cannot be written: " + reason);
    r.console() << " => Program finished O.K.!, look in output files!\n"
                << "           Output  file: " << r.out_name << '\n'
                << "           Reflex  file: " << r.int_name << '\n'
                << "           Reject  file: " << r.rej_name << '\n'
                << " \n"
                << "  => Press <cr> to finish ....\n";
    r.console().flush();
    std::string s;
    // Only waits; the text is not used, and end of input ends the wait just as a line does.
    std::getline(*r.in, s);
    return 0;
  } catch (const Nubrex_Stop& stop) {
    // Every Stop_Run in the steps above ends up here, whether or not output files had been opened
    // by then.
    remove_temporaries(r);
    return stop.status;
  }
}

}  // namespace tools::nubrex
