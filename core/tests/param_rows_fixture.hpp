// The 116 parameter rows, written out by hand one per line:
// index|id|name|group|kind|unit|min|max|default|options (";"-separated)
#pragma once

// Holds one row per parameter with fields split by '|' in index order, which is not id order: Env
// 2 → Amp (id 440) sits at index 63, after ids 441–446. Each row ends with the options field,
// which is empty unless the kind is Choice; for a Choice row, max is the option count minus one,
// as in 0..3 for the four filter types and 0..15 for the sixteen sync options. Env 1 → Amp alone
// among the depth rows spans 0..1 with default 1.
inline constexpr const char* PARAM_ROWS_FIXTURE = R"(0|1|Position X|Position|Continuous||0|1|0|
1|2|Position Y|Position|Continuous||0|1|0|
2|3|Position Z|Position|Continuous||0|1|0|
3|10|Scan X Speed|Position|Continuous|Hz|0|4|0|
4|11|Scan Y Speed|Position|Continuous|Hz|0|4|0|
5|12|Scan Z Speed|Position|Continuous|Hz|0|4|0|
6|100|Env 1 Attack|Envelope 1|Logarithmic|s|0.001|4|0.005|
7|101|Env 1 Decay|Envelope 1|Logarithmic|s|0.005|6|0.2|
8|102|Env 1 Sustain|Envelope 1|Continuous||0|1|0.8|
9|103|Env 1 Release|Envelope 1|Logarithmic|s|0.005|8|0.25|
10|110|Env 2 Attack|Envelope 2|Logarithmic|s|0.001|4|0.3|
11|111|Env 2 Decay|Envelope 2|Logarithmic|s|0.005|6|0.8|
12|112|Env 2 Sustain|Envelope 2|Continuous||0|1|0.3|
13|113|Env 2 Release|Envelope 2|Logarithmic|s|0.005|8|0.6|
14|200|Filter Type|Filter|Choice||0|3|0|Off;Low-pass;High-pass;Band-pass
15|201|Filter Cutoff|Filter|Logarithmic|Hz|20|20000|2000|
16|202|Filter Resonance|Filter|Continuous||0|1|0.2|
17|300|LFO 1 Rate|LFO 1|Logarithmic|Hz|0.01|20|0.5|
18|301|LFO 1 Shape|LFO 1|Choice||0|4|0|Sine;Triangle;Saw;Square;Random
19|302|LFO 1 Polarity|LFO 1|Choice||0|1|0|Bipolar;Unipolar
20|303|LFO 1 Sync|LFO 1|Choice||0|15|0|Off;8 bars;4 bars;2 bars;1 bar;1/2;1/4.;1/4;1/4T;1/8.;1/8;1/8T;1/16.;1/16;1/16T;1/32
21|310|LFO 2 Rate|LFO 2|Logarithmic|Hz|0.01|20|2|
22|311|LFO 2 Shape|LFO 2|Choice||0|4|1|Sine;Triangle;Saw;Square;Random
23|312|LFO 2 Polarity|LFO 2|Choice||0|1|0|Bipolar;Unipolar
24|313|LFO 2 Sync|LFO 2|Choice||0|15|0|Off;8 bars;4 bars;2 bars;1 bar;1/2;1/4.;1/4;1/4T;1/8.;1/8;1/8T;1/16.;1/16;1/16T;1/32
25|320|LFO 3 Rate|LFO 3|Logarithmic|Hz|0.01|20|0.1|
26|321|LFO 3 Shape|LFO 3|Choice||0|4|0|Sine;Triangle;Saw;Square;Random
27|322|LFO 3 Polarity|LFO 3|Choice||0|1|0|Bipolar;Unipolar
28|323|LFO 3 Sync|LFO 3|Choice||0|15|0|Off;8 bars;4 bars;2 bars;1 bar;1/2;1/4.;1/4;1/4T;1/8.;1/8;1/8T;1/16.;1/16;1/16T;1/32
29|400|LFO 1 → X|Mod/LFO 1|Continuous||-1|1|0|
30|401|LFO 1 → Y|Mod/LFO 1|Continuous||-1|1|0|
31|402|LFO 1 → Z|Mod/LFO 1|Continuous||-1|1|0|
32|403|LFO 1 → Cutoff|Mod/LFO 1|Continuous||-1|1|0|
33|404|LFO 1 → Resonance|Mod/LFO 1|Continuous||-1|1|0|
34|405|LFO 1 → Pitch|Mod/LFO 1|PitchDepth||-1|1|0|
35|406|LFO 1 → Amp|Mod/LFO 1|Continuous||-1|1|0|
36|410|LFO 2 → X|Mod/LFO 2|Continuous||-1|1|0|
37|411|LFO 2 → Y|Mod/LFO 2|Continuous||-1|1|0|
38|412|LFO 2 → Z|Mod/LFO 2|Continuous||-1|1|0|
39|413|LFO 2 → Cutoff|Mod/LFO 2|Continuous||-1|1|0|
40|414|LFO 2 → Resonance|Mod/LFO 2|Continuous||-1|1|0|
41|415|LFO 2 → Pitch|Mod/LFO 2|PitchDepth||-1|1|0|
42|416|LFO 2 → Amp|Mod/LFO 2|Continuous||-1|1|0|
43|420|LFO 3 → X|Mod/LFO 3|Continuous||-1|1|0|
44|421|LFO 3 → Y|Mod/LFO 3|Continuous||-1|1|0|
45|422|LFO 3 → Z|Mod/LFO 3|Continuous||-1|1|0|
46|423|LFO 3 → Cutoff|Mod/LFO 3|Continuous||-1|1|0|
47|424|LFO 3 → Resonance|Mod/LFO 3|Continuous||-1|1|0|
48|425|LFO 3 → Pitch|Mod/LFO 3|PitchDepth||-1|1|0|
49|426|LFO 3 → Amp|Mod/LFO 3|Continuous||-1|1|0|
50|430|Env 1 → Amp|Mod/Env 1|Continuous||0|1|1|
51|431|Env 1 → X|Mod/Env 1|Continuous||-1|1|0|
52|432|Env 1 → Y|Mod/Env 1|Continuous||-1|1|0|
53|433|Env 1 → Z|Mod/Env 1|Continuous||-1|1|0|
54|434|Env 1 → Cutoff|Mod/Env 1|Continuous||-1|1|0|
55|435|Env 1 → Resonance|Mod/Env 1|Continuous||-1|1|0|
56|436|Env 1 → Pitch|Mod/Env 1|PitchDepth||-1|1|0|
57|441|Env 2 → X|Mod/Env 2|Continuous||-1|1|0|
58|442|Env 2 → Y|Mod/Env 2|Continuous||-1|1|0|
59|443|Env 2 → Z|Mod/Env 2|Continuous||-1|1|0|
60|444|Env 2 → Cutoff|Mod/Env 2|Continuous||-1|1|0|
61|445|Env 2 → Resonance|Mod/Env 2|Continuous||-1|1|0|
62|446|Env 2 → Pitch|Mod/Env 2|PitchDepth||-1|1|0|
63|440|Env 2 → Amp|Mod/Env 2|Continuous||-1|1|0|
64|450|Velocity → Amp|Mod/Velocity|Continuous||-1|1|0|
65|451|Velocity → X|Mod/Velocity|Continuous||-1|1|0|
66|452|Velocity → Y|Mod/Velocity|Continuous||-1|1|0|
67|453|Velocity → Z|Mod/Velocity|Continuous||-1|1|0|
68|454|Velocity → Cutoff|Mod/Velocity|Continuous||-1|1|0|
69|455|Velocity → Resonance|Mod/Velocity|Continuous||-1|1|0|
70|456|Velocity → Pitch|Mod/Velocity|PitchDepth||-1|1|0|
71|460|Mod Wheel → Amp|Mod/Mod Wheel|Continuous||-1|1|0|
72|461|Mod Wheel → X|Mod/Mod Wheel|Continuous||-1|1|0|
73|462|Mod Wheel → Y|Mod/Mod Wheel|Continuous||-1|1|0|
74|463|Mod Wheel → Z|Mod/Mod Wheel|Continuous||-1|1|0|
75|464|Mod Wheel → Cutoff|Mod/Mod Wheel|Continuous||-1|1|0|
76|465|Mod Wheel → Resonance|Mod/Mod Wheel|Continuous||-1|1|0|
77|466|Mod Wheel → Pitch|Mod/Mod Wheel|PitchDepth||-1|1|0|
78|470|Pressure → Amp|Mod/Pressure|Continuous||-1|1|0|
79|471|Pressure → X|Mod/Pressure|Continuous||-1|1|0|
80|472|Pressure → Y|Mod/Pressure|Continuous||-1|1|0|
81|473|Pressure → Z|Mod/Pressure|Continuous||-1|1|0|
82|474|Pressure → Cutoff|Mod/Pressure|Continuous||-1|1|0|
83|475|Pressure → Resonance|Mod/Pressure|Continuous||-1|1|0|
84|476|Pressure → Pitch|Mod/Pressure|PitchDepth||-1|1|0|
85|480|Key → Amp|Mod/Key|Continuous||-1|1|0|
86|481|Key → X|Mod/Key|Continuous||-1|1|0|
87|482|Key → Y|Mod/Key|Continuous||-1|1|0|
88|483|Key → Z|Mod/Key|Continuous||-1|1|0|
89|484|Key → Cutoff|Mod/Key|Continuous||-1|1|0|
90|485|Key → Resonance|Mod/Key|Continuous||-1|1|0|
91|486|Key → Pitch|Mod/Key|PitchDepth||-1|1|0|
92|490|CC A → Amp|Mod/CC A|Continuous||-1|1|0|
93|491|CC A → X|Mod/CC A|Continuous||-1|1|0|
94|492|CC A → Y|Mod/CC A|Continuous||-1|1|0|
95|493|CC A → Z|Mod/CC A|Continuous||-1|1|0|
96|494|CC A → Cutoff|Mod/CC A|Continuous||-1|1|0|
97|495|CC A → Resonance|Mod/CC A|Continuous||-1|1|0|
98|496|CC A → Pitch|Mod/CC A|PitchDepth||-1|1|0|
99|500|CC B → Amp|Mod/CC B|Continuous||-1|1|0|
100|501|CC B → X|Mod/CC B|Continuous||-1|1|0|
101|502|CC B → Y|Mod/CC B|Continuous||-1|1|0|
102|503|CC B → Z|Mod/CC B|Continuous||-1|1|0|
103|504|CC B → Cutoff|Mod/CC B|Continuous||-1|1|0|
104|505|CC B → Resonance|Mod/CC B|Continuous||-1|1|0|
105|506|CC B → Pitch|Mod/CC B|PitchDepth||-1|1|0|
106|510|CC C → Amp|Mod/CC C|Continuous||-1|1|0|
107|511|CC C → X|Mod/CC C|Continuous||-1|1|0|
108|512|CC C → Y|Mod/CC C|Continuous||-1|1|0|
109|513|CC C → Z|Mod/CC C|Continuous||-1|1|0|
110|514|CC C → Cutoff|Mod/CC C|Continuous||-1|1|0|
111|515|CC C → Resonance|Mod/CC C|Continuous||-1|1|0|
112|516|CC C → Pitch|Mod/CC C|PitchDepth||-1|1|0|
113|520|CC A Number|Mod/CC A|Integer||0|127|16|
114|521|CC B Number|Mod/CC B|Integer||0|127|17|
115|522|CC C Number|Mod/CC C|Integer||0|127|18|
)";
