// The core library's test helpers (capture writing and tshark decoding among them), shared with the
// SNMP definition tests rather than written twice.
#include "../../CoreModule/support/BehaviorDefinitions.cpp"
