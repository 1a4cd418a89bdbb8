/*
 * Carries one analysis from the code of an input file to the report and block files. Run_Somneth
 * finds and reads the input, lets Run_Analysis write into memory, and replaces the files on disk
 * only if the analysis reached its end. Run_Analysis binds the streams to a Somneth_Run and turns
 * a thrown Program_Stop into a status; Analyse runs the driver and then the stages of each site in
 * turn. Failures are of two kinds: those that throw end the run, while those passed to
 * Failure_Note set the status to 1 and let it go on.
 */
#include "tools/somneth/program.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "orbelin/text/file_replace.h"
#include "orbelin/text/text_files.h"
#include "tools/somneth/basis_functions.h"
#include "tools/somneth/decomposition.h"
#include "tools/somneth/driver.h"
#include "tools/somneth/layout.h"
#include "tools/somneth/records.h"
#include "tools/somneth/site_representation.h"

namespace tools::somneth {

namespace {

namespace fs = std::filesystem;

// The file name of a code: its own name when it has an extension (a "."
// after the last folder separator), else XX.qrl when it exists, else XX.smb;
// the code loses everything from the first "." of the file's own name.
std::string Input_File_Of(std::string& code) {
  // The search for a dot starts after the last separator, so the dots of "../data/run1" are not
  // taken for an extension and the code stays whole. The first dot counts: "a.b.smb" is opened
  // under its full name, but the code becomes "a".
  const std::size_t sep = code.find_last_of("/\\");
  const std::size_t dot = code.find('.', sep == std::string::npos ? 0 : sep + 1);
  if (dot != std::string::npos) {
    const std::string name = code;
    code = code.substr(0, dot);
    return name;
  }
  // The overload with an error code reports a file-system error through ec instead of throwing.
  std::error_code ec;
  if (fs::exists(code + ".qrl", ec)) return code + ".qrl";
  return code + ".smb";
}

std::vector<std::string> Read_Lines(std::istream& in) {
  std::vector<std::string> lines;
  std::string l;
  while (orbelin::text::Read_Text_Line(in, l)) lines.push_back(l);
  return lines;
}

// Explains, for site s, how the basis functions combine into moments or displacements. The polar
// flag selects the wording and the symbol m or d; the closing lines depend on k.
void Write_General_Information(Somneth_Run& run, int s) {
  std::ostream& out = run.report();
  const Input_Model& model = run.Model;
  const bool polar = model.Polar_Vectors == 1;
  const std::string mv = polar ? "d(L,j)" : "m(L,j)";
  const std::string dashes = " " + Rule('-', 124);
  out << "\n" << dashes << "\n";
  out << (polar ? "                     General information relating the calculated basis functions with the "
                  "displacement vectors"
                : "                     General information relating the calculated basis functions with the "
                  "magnetic structure")
      << "\n";
  out << dashes << "\n\n";
  out << "       The fundamental hypothesis of the representational analysis is that the vectorial Fourier "
         "coefficients are \n";
  out << "       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}\n";
  out << "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
  for (const Site_Atom& a : run.Sites.Sites[static_cast<std::size_t>(s)].Atoms) out << Trim_Right_String(a.Label) << " ";
  out << "\n";
  out << "       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be "
         "complex!)\n";
  out << "       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ q "
         "BsV(5,j)+ ...\n";
  out << "       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) "
         "written as row matrices\n";
  out << "       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' \n";
  out << "       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) \n";
  out << (polar ? "       The displacement vectors should be calculated from the Fourier coefficients using the "
                  "general formula: "
                : "       The magnetic moments should be calculated from the Fourier coefficients using the general "
                  "formula: ")
      << "\n";
  const std::string b7 = "       ";
  out << b7 << "\n";
  out << "                                 " << mv << " = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }\n";
  out << b7 << "\n";
  out << "       or for a single pair (k,-k)\n";
  out << b7 << "\n";
  out << "                                 " << mv << " = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}\n";
  out << b7 << "\n";
  out << "       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) = "
         "L1 a + L2 b + L3 c \n";
  out << "            \n";
  out << "       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) \n";
  out << "       The components of " << mv
      << ", Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c\n";
  out << b7 << "\n";
  const Vec3F& k = model.Kvec;
  const std::string kt = F(k[0], 8, 5) + "," + F(k[1], 8, 5) + "," + F(k[2], 8, 5);
  if (model.K_Equiv_Minus_K) {
    out << "       In the present case k = (" << kt << ") is equivalent to -k and all Sk(j) should be real\n";
    // Compares the squared length, so k counts as zero below a length of about 0.03.
    if (k[0] * k[0] + k[1] * k[1] + k[2] * k[2] < 0.001f) {
      out << "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  \n";
    } else {
      int q[3];
      // With 2k integral, exp(-2 pi i k.L) reduces to a sign whose exponent is 2k.L: k = (1/2, 0,
      // 0) gives the integers 1, 0, 0, a sign that alternates along a.
      for (int i = 0; i < 3; ++i) q[i] = static_cast<int>(std::lround(2.0f * k[i]));
      out << "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = "
             "Sk(j)(-1)^{"
          << I(q[0], 1) << " L1 + " << I(q[1], 1) << " L2 + " << I(q[2], 1) << " L3 }\n";
    }
  } else {
    out << "       We consider only the propagation vector pair (k,-k) with k = (" << kt << ")\n";
  }
}

void Write_Block_Header(std::ostream& b) {
  b << "   -------------------------------\n";
  b << "   Output of Somneth for Quorvane\n";
  b << "   -------------------------------\n";
  b << "   The group of lines starting with the symbol of space groups and \n";
  b << "   finishing with the last keyword BASI, may be pasted into the PCR file\n";
  b << "  \n";
}

// A failure the analysis goes on after, on the console and in the report,
// with the input file it concerns.
void Failure_Note(Somneth_Run& run, const std::string& message) {
  for (std::ostream* out : {&run.console(), &run.report()}) {
    *out << message << "\n";
    if (!run.Input_Name.empty()) *out << " => In the input file " << run.Input_Name << "\n";
  }
  // Nothing in this file sets the status back to 0, so one failure decides the closing message and
  // the exit status even when later sites succeed.
  run.Status = 1;
}

// The driver must run first, since the keyword flags and the list of sites tested below are its
// results. The closing message goes to the console only.
void Analyse(Somneth_Run& run, const std::vector<std::string>& lines, const std::string& report_name) {
  Analysis_Driver(run, lines);
  Input_Model& model = run.Model;
  if (!model.Kvec_Given) Fatal(run, {" => Calculation of IRreps omitted ... no KVEC keyword given! "});
  if (model.Atoms_Given) {
    // run.Site holds one site at a time, so all stages of a site are finished before the next
    // begins.
    for (int s = 0; s < static_cast<int>(run.Sites.Sites.size()); ++s) {
      Site_Calculations(run, s);
      // Tested before the decomposition, which is skipped for such a site. If the second of three
      // sites fails here, the first and third are still analysed and the run ends with status 1.
      if (run.Site.Missing_Return_Vector) {
        Failure_Note(run, " => Analysis of site " + std::to_string(s + 1) +
                              " abandoned: an atom has no image among the atoms of the site");
        continue;
      }
      Decompose_Representations(run);
      Write_General_Information(run, s);
      Site_Basis_Functions(run, s);
    }
  } else if (model.Too_Many_Sites) {
    Failure_Note(run, " => Calculation of basis functions omitted ... too many atoms given! ");
  } else {
    // Input without atoms is not an error: the message appears in both places and the status is
    // left alone.
    const std::string m = " => Calculation of basis functions omitted ... no ATOM keywords given! ";
    run.console() << m << "\n";
    run.report() << m << "\n";
  }
  if (run.Status == 0)
    run.console() << " => Normal End ... Results in file: " << report_name << "\n";
  else
    run.console() << " => The program has finished with errors! Results in file: " << report_name << "\n";
}

}  // namespace

// The flag ended is separate from the status: an abandoned site gives status 1 with ended true, a
// Program_Stop leaves ended false. It may be null when the caller does not need it. The run keeps
// only pointers to the three streams, which stay the caller's.
int Run_Analysis(const std::vector<std::string>& lines, std::ostream& report, std::ostream& block,
                 std::ostream& console, const std::string& report_name,
                 const std::string& input_name, bool* ended) {
  if (ended) *ended = false;
  // Written before the analysis starts, so the block begins with these lines whatever follows.
  Write_Block_Header(block);
  Somneth_Run run;
  run.Report = &report;
  run.Block = &block;
  run.Console = &console;
  run.Input_Name = input_name;
  try {
    Analyse(run, lines, report_name);
    if (ended) *ended = true;
    return run.Status;
  } catch (const Program_Stop& stop) {
    return stop.status;
  }
}

int Run_Somneth(const std::vector<std::string>& args, std::ostream& console, std::istream& input) {
  console << "\n\n\n";
  for (const std::string& l : Banner_Box()) console << l << "\n";
  console << "\n\n";

  std::string code;
  // A blank argument counts as none and leads to the prompt; arguments after the first are not
  // read.
  if (!args.empty() && !Trim_Right_String(args[0]).empty()) {
    code = args[0];
  } else {
    console << " => Code of the Input file (XX for XX.opr or XX.smb): \n";
    console.flush();
    orbelin::text::Read_Text_Line(input, code);
  }
  // An exclamation mark starts a remark: "run1!test" leaves "run1".
  if (code.find('!') != std::string::npos) code = code.substr(0, code.find('!'));
  code = Adjust_Left(code);
  // Also shortens code to the name without extension, so this call must come before the messages
  // and output names built from code.
  const std::string input_name = Input_File_Of(code);

  std::error_code ec;
  // A folder of that name exists as well, hence the second test.
  if (!fs::exists(input_name, ec) || fs::is_directory(input_name, ec)) {
    console << "  => Error opening the input file of code: " << code << "\n";
    return 1;
  }
  orbelin::text::Text_Input in(input_name);
  if (!in) {
    console << "  IER: " << errno << "\n";
    console << " => Error opening the input file of code: " << code << "\n";
    return 1;
  }
  const std::vector<std::string> lines = Read_Lines(in);
  in.close();

  // The report and the block are held until the analysis has run to its
  // end (a site it abandoned included) and then replace the earlier files
  // together: a run stopped by its input leaves them as they were.
  const std::string report_name = code + ".bsr", block_name = code + ".qv";
  std::ostringstream report, block;
  bool ended = false;
  const int status = Run_Analysis(lines, report, block, console, report_name, input_name, &ended);
  // The stop's own status is passed on and neither file is touched. A run that ended with status 1
  // does not come this way; its files are written.
  if (!ended) {
    console << " => The files " << report_name << " and " << block_name << " have not been replaced\n";
    return status;
  }
  std::string failed, reason;
  // Files that cannot be written give status 1 even after an analysis without errors.
  if (orbelin::text::Replace_Files({{report_name, report.str()}, {block_name, block.str()}}, failed,
                                   reason) != orbelin::text::Replace_Outcome::Done) {
    console << " => Error writing the output file " << failed << ": " << reason << "\n";
    return 1;
  }
  return status;
}

}  // namespace tools::somneth
