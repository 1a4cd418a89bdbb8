#include "engine/model/dimensions.h"

#include <string>

#include "orbelin/text/edit_descriptors.h"

namespace engine::model {

const Fixed_Limit Fixed_Limits[20] = {
    {"NPATT", NPATT_Max, " Max.num. of powder diffraction patterns                    "},
    {"NATS", NATS, " Max.num. of atoms (all kind) in asymmetric unit            "},
    {"MPAR", MPAR, " Max.num. of non atomic parameters/phase                    "},
    {"IEXCL", IEXCL, " Max.num. of excluded regions                               "},
    {"IBACP", IBACP, " Max.num. of background points for interpolation            "},
    {"NPHT", NPHT, " Max.num. of phases                                         "},
    {"NMAGM", NMAGM, " Max.num. of rotation-matrices sets for magnetic structure  "},
    {"NBASIS", NBASIS, " Max.num. of basis functions associated to a single atom    "},
    {"NIREPS", NIREPS, " Max.num. of irreducible representations to be combined     "},
    {"N_EQ", N_EQ, " Max.num. of user-supplied symmetry operators/propagation vectors"},
    {"NGL", NGL, " Max.num. of global parameters/diffraction pattern          "},
    {"N_LINC", N_LINC, " Max.num. of global linear restraints                        "},
    {"NAT_P", NAT_P, " Max.num. of atomic parameters per atom                     "},
    {"NCONST", NCONST, " Max.num. of slack constraints per phase                    "},
    {"N_SPE", N_SPE, " Max.num. of different chemical species                     "},
    {"N_FORM", N_FORM, " Max.num. of scattering factor values in a table            "},
    {"NPR", NPR, " Max.num. of points defining a numerical profile            "},
    {"INPR", INPR, " Max.num. of different numerical peak shapes                "},
    {"NPRC", NPRC, " Max.num. of terms in the table for correcting intensities  "},
    {"NSOL", NSOL, " Max.num. of solutions to be stored in Montecarlo searchs   "},
};

std::string Write_Count(long long value, int width) {
  std::string s = orbelin::text::Write_I(value, width);
  if (!s.empty() && s[0] == '*') s = " " + std::to_string(value);
  return s;
}

}  // namespace engine::model
