// The fixed ASF skeleton the AMC fuzz target reads before each input, and
// whose bone names its seeds use: "root", "lfemur" (rx ry rz) with its
// child "ltibia" (rx), and "rfemur" (rz ry rx), lengths in a unit of 0.45.
#pragma once

namespace moxfuzz {

inline constexpr char kAmcSkeleton[] = R"(:version 1.10
:name fuzz
:units
  mass 1.0
  length 0.45
  angle deg
:documentation
  The skeleton of the AMC fuzz target
:root
  order TX TY TZ RX RY RZ
  axis XYZ
  position 0 0 0
  orientation 0 0 0
:bonedata
  begin
    id 1
    name lfemur
    direction 0 -1 0
    length 7
    axis 0 0 20 XYZ
    dof rx ry rz
    limits (-160.0 20.0)
           (-70.0 70.0)
           (-60.0 70.0)
  end
  begin
    id 2
    name ltibia
    direction 0 -1 0
    length 7.5
    axis 0 0 20 XYZ
    dof rx
    limits (-10.0 170.0)
  end
  begin
    id 3
    name rfemur
    direction 0 -1 0
    length 7
    axis 0 0 -20 XYZ
    dof rz ry rx
    limits (-60.0 70.0) (-70.0 70.0) (-160.0 20.0)
  end
:hierarchy
  begin
    root lfemur rfemur
    lfemur ltibia
  end
)";

} // namespace moxfuzz
