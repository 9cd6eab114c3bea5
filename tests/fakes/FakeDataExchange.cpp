// The data exchange has no platform share of its own: fake_DataExchange is the
// real exchange (framework/DataExchange.cpp, which the fakes' build adds), to be
// linked with fake_Dialog and fake_MessageBox in place of the real window system.
