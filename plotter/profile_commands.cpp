/*
 * Binds the menu commands for profile data to their operations and settles what happens on screen
 * afterwards. A handler receives the plotter state and the command id, calls its operation, and
 * then redraws. Operations that give back a status and a message mostly go through run or
 * selection, which both end in outcome, the one place that decides between a redraw and an error
 * box. Other handlers call a routine directly and redraw whatever came of it, or leave the plot
 * alone. Install_Profile_Runners fills a separate set of callbacks in the state, apart from the
 * command table.
 */
#include "plotter/profile_commands.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/combine.h"
#include "plotter/efficiency.h"
#include "plotter/engine_runs.h"
#include "plotter/excluded_regions.h"
#include "plotter/exports.h"
#include "plotter/graph2d.h"
#include "plotter/numor_import.h"
#include "plotter/open_files.h"
#include "plotter/outside_programs.h"
#include "plotter/pdf_input.h"
#include "plotter/peak_lists.h"
#include "plotter/plot_modes.h"
#include "plotter/profile_table.h"
#include "plotter/profile_transforms.h"
#include "plotter/redraw.h"
#include "plotter/search_dialogs.h"
#include "plotter/smoothing.h"
#include "plotter/tof_fit.h"

namespace plotter {

namespace {


enum class Redraw { Remake, By_Mode };

void redraw(Plotter_State& st, Redraw r) {
  if (r == Redraw::Remake)
    Plot_ReMake(st);
  else
    Plot_by_Mode(st);
}

// The outcome of an operation: the redraw after success; after a failure
// its message unless it was cancelled, and the redraw too when `always`.
void outcome(Plotter_State& st, int status, const std::string& message, Redraw r, bool always = false) {
  // Trailing blanks are removed first so that a padded "Cancelled   " still matches the exact,
  // case-sensitive comparison below.
  const std::string text(orbelin::text::Trim_Right(message));
  if (status == 0) {
    // On success the message is dropped, even if the operation filled it.
    redraw(st, r);
    return;
  }
  // Any other text is shown, so a failure that left the message empty still opens a box.
  if (text != "Cancelled") orbelin::messages::Error_Message_Box(text);
  if (always) redraw(st, r);
}

// Calls op exactly once and before returning, which is why the handlers' lambdas can capture the
// state by reference. A status of 0 means success; any other value is a failure explained by the
// string op filled.
void run(Plotter_State& st, const std::function<int(std::string&)>& op, Redraw r, bool always = false) {
  std::string message;
  const int status = op(message);
  outcome(st, status, message, r, always);
}

// The selection dialogs of the offset and scaling tools: the mouse mode
// and its prompt when profiles were chosen for it.
void selection(Plotter_State& st,
               const std::function<int(Plotter_State&, bool&, std::vector<int>&, std::string&)>& op,
               int move_mode, const char* prompt) {
  // One zeroed flag per loaded profile, replacing any earlier selection. The clamp keeps a
  // negative count from turning into a huge size: nperfiles of 3 gives {0, 0, 0}, and -1 gives an
  // empty list.
  st.Selection_List.assign(static_cast<std::size_t>(std::max(0, st.nperfiles)), 0);
  bool chosen = false;
  std::string message;
  const int status = op(st, chosen, st.Selection_List, message);
  // The choice is tested apart from the status, and the mouse mode is set before outcome, so the
  // redraw already runs with the new mode. A null prompt leaves the status bar as it was.
  if (chosen) {
    st.MoveMode = move_mode;
    if (prompt != nullptr) guikit::Status_Bar_Text(guikit::Main_Window, 1, prompt);
  }
  // The redraw is unconditional here, so the plot is drawn again after a cancelled or failed
  // dialog too.
  outcome(st, status, message, Redraw::By_Mode, true);
}

}  // namespace

// The lambdas capture nothing and work on the state handed to them at each call, so they keep no
// reference to st. Installing again simply replaces them.
void Install_Profile_Runners(Plotter_State& st) {
  st.Runners.engine = [](Plotter_State& s) { return Run_Engine_On_Pcr(s); };
  st.Runners.pair_distribution = [](Plotter_State& s, const std::string& qrl) { return Run_PDF_Program(s, qrl); };
  st.Runners.qrl_dialog = [](Plotter_State& s, std::string& qrl, bool& run) {
    // Created on first use and then kept in the state, so a later opening of the dialog starts
    // from the same object.
    if (!s.PDF_Input) s.PDF_Input = std::make_shared<PDF_Input_State>();
    int request = 0;
    Prepare_PDF_Input(s, *s.PDF_Input, qrl, request);
    // Only a request of -1 asks for the program to be run; any other value, including the initial
    // 0, closes the dialog without a run. That is not a failure, hence the constant 0 returned.
    run = request == -1;
    return 0;
  };
  st.Runners.sequential = [](Plotter_State& s, std::string& args, std::string& message) {
    return Sequential_Run_Dialog(s, args, message);
  };
}

namespace {

using St = Plotter_State;

// The file side and the Profiles and Options menus.
void file_and_profile_commands(Main_Command_Table& t) {
  using namespace cmd;
  t.Handle(Open_Raw, [](St& st, int) {
    guikit::File_Request request;
    request.title = "Select RawData file to open";
    request.filter = "Input RawData File (*.lx01,*.lx05,*.lx01o)|*.lx01;*.lx05|";
    const guikit::File_Choice choice = guikit::Select_File(request);
    if (choice.ok) Open_Raw_Data_File(st, choice.path);
    // Reached also when the file choice was cancelled.
    Plot_ReMake(st);
  });
  t.Handle(Open_Numors, [](St& st, int) {
    Import_Numor_Files(st);
    Plot_ReMake(st);
  });
  t.Handle(Open_Instrument_Numors, [](St& st, int) {
    Import_Instrument_Numors(st);
    Plot_ReMake(st);
  });
  t.Handle(View_Numor_Header, [](St& st, int) { View_Numor_Headers(st); });
  t.Handle(Export_Free_Format, [](St& st, int) { Export_Free_Dat(st); });
  t.Handle(Export_XY_File, [](St& st, int) { Export_Xys(st); });

  // Profiles menu.
  t.Handle(Shift, [](St& st, int) { run(st, [&](std::string& m) { return Shift_Profiles(st, m); }, Redraw::Remake); });
  t.Handle(Offset_Align, [](St& st, int) { selection(st, Offset_Align_Profiles, 3, nullptr); });
  t.Handle(Scaling_X,
           [](St& st, int) { selection(st, Scale_X_Profiles, 5, "Select pivot reference point to scaling X"); });
  t.Handle(Scaling_Y,
           [](St& st, int) { selection(st, Scale_Y_Profiles, 4, "Select pivot reference point to scaling Y"); });
  t.Handle(Normalize,
           [](St& st, int) { run(st, [&](std::string& m) { return Normalize_Profiles(st, m); }, Redraw::Remake); });
  t.Handle(Show, [](St& st, int) {
    ShowProfile_Config(st);
    Plot_by_Mode(st);
  });
  t.Handle(Sorting, [](St& st, int) {
    Sort_Profiles_Dialog(st);
    Plot_by_Mode(st);
  });
  t.Handle(Delete, [](St& st, int) {
    Remove_Profiles(st);
    Plot_ReMake(st);
  });

  // Options menu.
  t.Handle(Insert_Excluded, [](St& st, int) {
    std::string message;
    const int status = Add_Excluded_Region(st, 0, 0, message);
    // The preference is read after the operation has returned, so a change made meanwhile would
    // count.
    outcome(st, status, message, st.prefs.ignore_excluded_sides ? Redraw::Remake : Redraw::By_Mode);
  });
  t.Handle(Admin_Excluded, [](St& st, int) {
    Delete_Excluded_Regions(st);
    Plot_ReMake(st);
  });
  t.Handle(Playing, [](St& st, int) {
    Play_Profiles(st);
    Plot_by_Mode(st);
  });

}

// The Calculations menu, its fits, peak searches and background.
void calculation_commands(Main_Command_Table& t) {
  using namespace cmd;
  t.Handle(Summation, [](St& st, int) {
    // Sum and average share one routine: 0 asks for the sum here, 1 for the average below.
    run(st, [&](std::string& m) { return Sum_Average_Profiles(st, 0, m); }, Redraw::Remake);
  });
  t.Handle(Difference,
           [](St& st, int) { run(st, [&](std::string& m) { return Difference_Profiles(st, m); }, Redraw::Remake); });
  t.Handle(Multiply_Y, [](St& st, int) {
    run(st, [&](std::string& m) { return Multiply_Shift_Profiles(st, m); }, Redraw::By_Mode);
  });
  t.Handle(Average, [](St& st, int) {
    // The final true redraws even after a cancelled or failed average, unlike the sum.
    run(st, [&](std::string& m) { return Sum_Average_Profiles(st, 1, m); }, Redraw::By_Mode, true);
  });
  t.Handle(Apply_Efficiency,
           [](St& st, int) { run(st, [&](std::string& m) { return Read_Efficiency_File(st, m); }, Redraw::By_Mode); });
  t.Handle({Fourier_Filtering, Polynomial_Filtering}, [](St& st, int c) {
    if (c == Fourier_Filtering)
      Smooth_Fourier(st);
    else
      Smooth_Polynomial(st);
    // With several profiles loaded the multi-profile mode is entered before drawing, because
    // Plot_by_Mode follows the current mode.
    if (st.nperfiles > 1) Enter_Mode_Multi(st);
    Plot_by_Mode(st);
  });

  // Profile fitting, peak detection and background.
  t.Handle(Fit_Auto, [](St& st, int) {
    guikit::Select_Window(guikit::Main_Window);
    guikit::Menu_Set_Checked(Fit_Auto, true);
    guikit::Status_Bar_Text(guikit::Main_Window, 1, "Insert or delete peaks can be done before to fit procedure");
    Peaks_to_Fit(st);
    Plot_by_Mode(st);
  });
  t.Handle(Fit_Start, [](St& st, int) { Start_Peak_Fit(st); });
  t.Handle(Peaks_Auto,
           [](St& st, int) { run(st, [&](std::string& m) { return Auto_Search_Dialog(st, m); }, Redraw::By_Mode); });
  t.Handle(Peaks_Satellites,
           [](St& st, int) { run(st, [&](std::string& m) { return Satellites_Dialog(st, m); }, Redraw::By_Mode); });
  t.Handle(Peaks_Save_Free, [](St& st, int) {
    int status = 0;
    std::string message;
    Save_Peaks_File(st, "FreeFormat", status, message);
    // Called for failures only, and without the always flag, so saving never redraws: the redraw
    // argument has no effect here.
    if (status != 0) outcome(st, status, message, Redraw::By_Mode);
  });
  // The peak file of an indexing program, then the offer to run it.
  for (auto [id, layout] : {std::pair{Peaks_Save_Ondrel, "OndrelFormat"}, std::pair{Peaks_Save_Ito, "ItoFormat"},
                            std::pair{Peaks_Save_Trovik, "trovikFormat"}, std::pair{Peaks_Save_Treor, "TreorFormat"}})
    t.Handle(id, [layout](St& st, int c) {
      // The layout is captured by value because the handler outlives the loop variable. For
      // Peaks_Save_Ito it is "ItoFormat", while c carries the command id on to the indexing offer.
      int status = 0;
      std::string message, file;
      Save_Peaks_File(st, layout, status, message, &file);
      if (status != 0)
        outcome(st, status, message, Redraw::By_Mode);
      else
        Offer_Indexing_Run(st, c, file);
    });
  t.Handle(Background_Auto, [](St& st, int) {
    run(st, [&](std::string& m) { return Background_Points_Dialog(st, m); }, Redraw::By_Mode);
  });
  t.Handle(Background_Save, [](St& st, int) {
    int status = 0;
    std::string message;
    Save_Background_File(st, status, message);
    if (status != 0) outcome(st, status, message, Redraw::By_Mode);
  });
  t.Handle(Spectral_Settings, [](St& st, int) { Edit_Spectral_Lines(st); });
}

}  // namespace

void Add_Profile_Commands(Main_Command_Table& t) {
  file_and_profile_commands(t);
  calculation_commands(t);
}

}  // namespace plotter
