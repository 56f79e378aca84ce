// Glyphs of the small stroke font of the graphics screen: the characters 32
// to 126 of the Hershey simplex font (hershey-fonts-data, futural.jhf).
// Each string is the glyph's coordinate pairs, every coordinate a character
// whose distance from 'R' is the value; the first pair is the left and right
// bound, " R" lifts the pen; y grows downwards with the baseline at 9.
//
// The Hershey Fonts were originally created by Dr. A. V. Hershey while working
// at the U. S. National Bureau of Standards. The format of the font data in
// this distribution was originally created by James Hurt, Cognition, Inc.
#include "platform/graphics_fonts_internal.h"

namespace platform::graphics_fonts {

// Indexed by character code minus 32, so entry 0 is the space and entry 33 is 'A' (65 - 32); a
// code outside 32 to 126 has no entry and must be turned away before indexing. Every entry begins
// with its two bound characters, so even a glyph with no strokes, like the space, is never an
// empty string. The entry for 64 is written as two adjacent literals, which the compiler joins
// into one string.
const char* const kStrokeGlyphs[95] = {
    "JZ",                                                                          // 32
    "MWRFRT RRYQZR[SZRY",                                                          // 33
    "JZNFNM RVFVM",                                                                // 34
    "H]SBLb RYBRb RLOZO RKUYU",                                                    // 35
    "H\\PBP_ RTBT_ RYIWGTFPFMGKIKKLMMNOOUQWRXSYUYXWZT[P[MZKX",                     // 36
    "F^[FI[ RNFPHPJOLMMKMIKIIJGLFNFPGSHVHYG[F RWTUUTWTYV[X[ZZ[X[VYTWT",            // 37
    "E_\\O\\N[MZMYNXPVUTXRZP[L[JZIYHWHUISJRQNRMSKSIRGPFNGMIMKNNPQUXWZY[[[\\Z\\Y",  // 38
    "MWRHQGRFSGSIRKQL",                                                            // 39
    "KYVBTDRGPKOPOTPYR]T`Vb",                                                      // 40
    "KYNBPDRGTKUPUTTYR]P`Nb",                                                      // 41
    "JZRLRX RMOWU RWOMU",                                                          // 42
    "E_RIR[ RIR[R",                                                                // 43
    "NVSWRXQWRVSWSYQ[",                                                            // 44
    "E_IR[R",                                                                      // 45
    "NVRVQWRXSWRV",                                                                // 46
    "G][BIb",                                                                      // 47
    "H\\QFNGLJKOKRLWNZQ[S[VZXWYRYOXJVGSFQF",                                       // 48
    "H\\NJPISFS[",                                                                 // 49
    "H\\LKLJMHNGPFTFVGWHXJXLWNUQK[Y[",                                             // 50
    "H\\MFXFRNUNWOXPYSYUXXVZS[P[MZLYKW",                                           // 51
    "H\\UFKTZT RUFU[",                                                             // 52
    "H\\WFMFLOMNPMSMVNXPYSYUXXVZS[P[MZLYKW",                                       // 53
    "H\\XIWGTFRFOGMJLOLTMXOZR[S[VZXXYUYTXQVOSNRNOOMQLT",                           // 54
    "H\\YFO[ RKFYF",                                                               // 55
    "H\\PFMGLILKMMONSOVPXRYTYWXYWZT[P[MZLYKWKTLRNPQOUNWMXKXIWGTFPF",               // 56
    "H\\XMWPURRSQSNRLPKMKLLINGQFRFUGWIXMXRWWUZR[P[MZLX",                           // 57
    "NVROQPRQSPRO RRVQWRXSWRV",                                                    // 58
    "NVROQPRQSPRO RSWRXQWRVSWSYQ[",                                                // 59
    "F^ZIJRZ[",                                                                    // 60
    "E_IO[O RIU[U",                                                                // 61
    "F^JIZRJ[",                                                                    // 62
    "I[LKLJMHNGPFTFVGWHXJXLWNVORQRT RRYQZR[SZRY",                                  // 63
    // 64
    "E`WNVLTKQKOLNMMPMSNUPVSVUUVS RQKOMNPNSOUPV RWKVSVUXVZV\\T]Q]O\\L[JYHWGTFQFNGLHJJ"
    "ILHOHRIUJWLYNZQ[T[WZYYZX RXKWSWUXV",
    "I[RFJ[ RRFZ[ RMTWT",                                                                 // 65
    "G\\KFK[ RKFTFWGXHYJYLXNWOTP RKPTPWQXRYTYWXYWZT[K[",                                  // 66
    "H]ZKYIWGUFQFOGMILKKNKSLVMXOZQ[U[WZYXZV",                                             // 67
    "G\\KFK[ RKFRFUGWIXKYNYSXVWXUZR[K[",                                                  // 68
    "H[LFL[ RLFYF RLPTP RL[Y[",                                                           // 69
    "HZLFL[ RLFYF RLPTP",                                                                 // 70
    "H]ZKYIWGUFQFOGMILKKNKSLVMXOZQ[U[WZYXZVZS RUSZS",                                     // 71
    "G]KFK[ RYFY[ RKPYP",                                                                 // 72
    "NVRFR[",                                                                             // 73
    "JZVFVVUYTZR[P[NZMYLVLT",                                                             // 74
    "G\\KFK[ RYFKT RPOY[",                                                                // 75
    "HYLFL[ RL[X[",                                                                       // 76
    "F^JFJ[ RJFR[ RZFR[ RZFZ[",                                                           // 77
    "G]KFK[ RKFY[ RYFY[",                                                                 // 78
    "G]PFNGLIKKJNJSKVLXNZP[T[VZXXYVZSZNYKXIVGTFPF",                                       // 79
    "G\\KFK[ RKFTFWGXHYJYMXOWPTQKQ",                                                      // 80
    "G]PFNGLIKKJNJSKVLXNZP[T[VZXXYVZSZNYKXIVGTFPF RSWY]",                                 // 81
    "G\\KFK[ RKFTFWGXHYJYLXNWOTPKP RRPY[",                                                // 82
    "H\\YIWGTFPFMGKIKKLMMNOOUQWRXSYUYXWZT[P[MZKX",                                        // 83
    "JZRFR[ RKFYF",                                                                       // 84
    "G]KFKULXNZQ[S[VZXXYUYF",                                                             // 85
    "I[JFR[ RZFR[",                                                                       // 86
    "F^HFM[ RRFM[ RRFW[ R\\FW[",                                                          // 87
    "H\\KFY[ RYFK[",                                                                      // 88
    "I[JFRPR[ RZFRP",                                                                     // 89
    "H\\YFK[ RKFYF RK[Y[",                                                                // 90
    "KYOBOb RPBPb ROBVB RObVb",                                                           // 91
    "KYKFY^",                                                                             // 92
    "KYTBTb RUBUb RNBUB RNbUb",                                                           // 93
    "JZRDJR RRDZR",                                                                       // 94
    "I[Ib[b",                                                                             // 95
    "NVSKQMQORPSORNQO",                                                                   // 96
    "I\\XMX[ RXPVNTMQMONMPLSLUMXOZQ[T[VZXX",                                              // 97
    "H[LFL[ RLPNNPMSMUNWPXSXUWXUZS[P[NZLX",                                               // 98
    "I[XPVNTMQMONMPLSLUMXOZQ[T[VZXX",                                                     // 99
    "I\\XFX[ RXPVNTMQMONMPLSLUMXOZQ[T[VZXX",                                              // 100
    "I[LSXSXQWOVNTMQMONMPLSLUMXOZQ[T[VZXX",                                               // 101
    "MYWFUFSGRJR[ ROMVM",                                                                 // 102
    "I\\XMX]W`VaTbQbOa RXPVNTMQMONMPLSLUMXOZQ[T[VZXX",                                    // 103
    "I\\MFM[ RMQPNRMUMWNXQX[",                                                            // 104
    "NVQFRGSFREQF RRMR[",                                                                 // 105
    "MWRFSGTFSERF RSMS^RaPbNb",                                                           // 106
    "IZMFM[ RWMMW RQSX[",                                                                 // 107
    "NVRFR[",                                                                             // 108
    "CaGMG[ RGQJNLMOMQNRQR[ RRQUNWMZM\\N]Q][",                                            // 109
    "I\\MMM[ RMQPNRMUMWNXQX[",                                                            // 110
    "I\\QMONMPLSLUMXOZQ[T[VZXXYUYSXPVNTMQM",                                              // 111
    "H[LMLb RLPNNPMSMUNWPXSXUWXUZS[P[NZLX",                                               // 112
    "I\\XMXb RXPVNTMQMONMPLSLUMXOZQ[T[VZXX",                                              // 113
    "KXOMO[ ROSPPRNTMWM",                                                                 // 114
    "J[XPWNTMQMNNMPNRPSUTWUXWXXWZT[Q[NZMX",                                               // 115
    "MYRFRWSZU[W[ ROMVM",                                                                 // 116
    "I\\MMMWNZP[S[UZXW RXMX[",                                                            // 117
    "JZLMR[ RXMR[",                                                                       // 118
    "G]JMN[ RRMN[ RRMV[ RZMV[",                                                           // 119
    "J[MMX[ RXMM[",                                                                       // 120
    "JZLMR[ RXMR[P_NaLbKb",                                                               // 121
    "J[XMM[ RMMXM RM[X[",                                                                 // 122
    "KYTBRCQDPFPHQJRKSMSOQQ RRCQEQGRISJTLTNSPORSTTVTXSZR[Q]Q_Ra RQSSUSWRYQZP\\P^Q`RaTb",  // 123
    "NVRBRb",                                                                             // 124
    "KYPBRCSDTFTHSJRKQMQOSQ RRCSESGRIQJPLPNQPURQTPVPXQZR[S]S_Ra RSSQUQWRYSZT\\T^S`RaPb",  // 125
    "F^IUISJPLONOPPTSVTXTZS[Q RISJQLPNPPQTTVUXUZT[Q[O",                                   // 126
};

}  // namespace platform::graphics_fonts
