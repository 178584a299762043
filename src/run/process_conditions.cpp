// Process conditions of one side of the component: the fluid and the temperature (degrees F)
// of the hottest stream connected on that side. Streams are found through the component's
// connectors; a stream's values come from the stream itself (types 3305, 3105) or from the
// simulation-case object of the same name (types 3005 and 3205, classes 705 and 905).
#include <memory>

#include "core/process_rules.h"
#include "core/run_status.h"
#include "run/run_trace.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "core/text.h"

namespace {

// Temperature converted to DEG F (0 when it cannot be read) and the normalised primary fluid
// ("Water" when it cannot be read) of one stream object.
// trace, when not null, receives the values as read (a sink is installed).
void ReadStreamValues(const CqvValueObject& object, std::string& fluid, double& temperature,
                      run_control::StreamReadTrace* trace) {
    units_open();
    double stream_temperature = 0;
    double number = 0;
    std::string units;
    const bool temperature_read = object.GetValueWithInheritance(core::kStreamTemperatureSlot, number, units);
    if (temperature_read) {
        std::string work;
        units_adjust(units.c_str(), "DEG F", &number, &stream_temperature, work, "", "b");
    }
    std::string stream_fluid;
    const bool fluid_read =
        object.GetValueWithInheritance(core::kStreamFluidSlot, stream_fluid, nullptr);
    if (!fluid_read) stream_fluid = core::kUnreadStreamFluid;
    const std::string normalised = core::NormaliseFluid(stream_fluid);
    units_close();
    if (trace) {
        trace->opened = true;
        trace->temperature_read = temperature_read;
        trace->temperature_value = number;
        trace->temperature_units = units;
        trace->temperature_f = stream_temperature;
        trace->fluid_read = fluid_read;
        trace->fluid_as_read = fluid_read ? stream_fluid : "";
        trace->fluid = normalised;
    }
    temperature = stream_temperature;
    fluid = normalised;
}

// Reports to an installed sink how connection i was judged against the hottest so far.
void TraceConnection(run_control::TraceSink* sink, int i, const char* name, const char* port_function,
                     double temperature, const std::string& fluid, double best,
                     const char* chosen) {
    using run_control::ConnectionTrace;
    ConnectionTrace t;
    t.index = i;
    t.stream = name ? name : "";
    t.port_function = port_function ? port_function : "";
    t.temperature_f = temperature;
    t.fluid = fluid;
    t.best_before = best;
    t.outcome = t.stream.empty()                               ? ConnectionTrace::kNoName
                : t.port_function.empty()                      ? ConnectionTrace::kNoPortFunction
                : !core::PortCountsForSide(t.port_function, chosen) ? ConnectionTrace::kOtherSide
                : fluid.empty()                                ? ConnectionTrace::kNoFluid
                : temperature > best                           ? ConnectionTrace::kHottest
                                                               : ConnectionTrace::kNotHotter;
    sink->Connection(t);
}

void TraceProcessConditions(run_control::TraceSink* sink, const std::string& side_text,
                            const char* chosen, bool listed, const std::string& fluid,
                            double temperature) {
    run_control::ProcessConditionsTrace t;
    t.side_text = side_text;
    t.side = chosen ? chosen : "";
    t.connections_listed = listed;
    t.fluid = fluid;
    t.temperature_f = temperature;
    t.found = !fluid.empty();
    sink->ProcessConditions(t);
}

}  // namespace

// 1 when a stream of the side gave a fluid. Side: "Shell" when the side text contains it,
// else "Tube", else every connection. Only temperatures above 0 F count; on a tie the first
// stream in connector order wins; a connector without a port function counts for no side.
int CSelectionJob::GetProcessConditions(const char* side_text, std::string& fluid,
                                        double& temperature) {
    status_write(10, 4, core::kStatusSideConditions);
    CStrList names;
    CStrList port_functions;
    if (!GetConnectedStreams(component_, 0, names, port_functions)) {
        if (run_control::TraceSink* sink = run_control::GetTraceSink())
            TraceProcessConditions(sink, side_text ? side_text : "", nullptr, false, "", 0);
        return 0;
    }

    const std::string side = side_text ? side_text : "";
    const char* chosen = core::SideWord(side);
    run_control::TraceSink* sink = run_control::GetTraceSink();
    double best = 0.0;
    for (int i = 0; i < names.GetLength(); ++i) {
        const char* name = names.GetTextAt(i);
        const char* port_function = port_functions.GetTextAt(i);
        if (!name || !*name || !port_function || !*port_function) {
            if (sink) TraceConnection(sink, i, name, port_function, 0, "", best, chosen);
            continue;
        }
        double stream_temperature = 0.0;
        std::string stream_fluid;
        if (core::PortCountsForSide(port_function, chosen))
            GetStreamConditions(name, stream_fluid, stream_temperature);
        if (sink)
            TraceConnection(sink, i, name, port_function, stream_temperature, stream_fluid, best,
                            chosen);
        if (stream_temperature > best && !stream_fluid.empty()) {
            best = stream_temperature;
            fluid = stream_fluid;
        }
    }
    temperature = best;
    if (sink) TraceProcessConditions(sink, side, chosen, true, fluid, best);
    return fluid.empty() ? 0 : 1;
}

// One entry in each list per connector that can be instantiated, in connector order: the
// connected stream's line name (or the connected object's name when it is not a stream of its
// class) and the connector's port function (empty when it has none).
int CSelectionJob::GetConnectedStreams(CqvProjectObject* component, int direction,
                                       CStrList& names, CStrList& port_functions) {
    if (!component || !component->IsValid()) return 0;
    std::unique_ptr<CqvConnectorList> connectors(component->GetConnectors(direction, 1, nullptr));
    if (!connectors) return 0;
    for (int i = 0; i < connectors->GetLength(); ++i) {
        const CqvConnectorInfoNode* record = connectors->GetAt(i);
        if (!record) continue;
        const CqvConnectorInfoNode working = *record;
        std::unique_ptr<CqvConnector> connector(working.InstantiateConnector(project_, 0));
        if (!connector) continue;
        std::string name;
        if (const CqvObjectInfoNode* info = connector->GetConnectedInfo()) {
            name = info->ObjectName();
            CqvStream stream(name.c_str(), info->ClassId(), project_, 0);
            if (stream.IsValid()) {
                std::string line_name;
                if (stream.GetLineName(line_name)) name = line_name;
            }
        }
        names.Append(name.c_str(), 0);
        std::string port_function;
        if (!component->GetPortFunction(working.Name(), port_function)) port_function.clear();
        port_functions.Append(port_function.c_str(), 0);
    }
    return 1;
}

// The first of 3305, 3105, 3005, 3205 under which the name opens as a stream; 0 for none.
int CSelectionJob::StreamType(const char* name) {
    for (int type : {3305, 3105, 3005, 3205}) {
        CqvStream stream(name, type, project_, 0);
        if (stream.IsValid()) return type;
    }
    return 0;
}

// Leaves fluid and temperature untouched when the stream has no type, when a simulation-case
// stream finds no valid simulation case, or when the object to read is not valid.
void CSelectionJob::GetStreamConditions(const char* name, std::string& fluid,
                                        double& temperature) {
    const int type = StreamType(name);
    std::unique_ptr<run_control::StreamReadTrace> trace;
    if (run_control::GetTraceSink()) {
        trace = std::make_unique<run_control::StreamReadTrace>();
        trace->stream = name ? name : "";
        trace->type = type;
    }
    if (type == 3305 || type == 3105) {
        std::unique_ptr<CqvStream> stream(new CqvStream(name, type, project_, 0));
        if (stream->IsValid()) ReadStreamValues(*stream, fluid, temperature, trace.get());
    } else if (type == 3005 || type == 3205) {
        if (!simcase_ || !simcase_->IsValid()) {
            if (trace) trace->simulation_case = false;
        } else {
            std::unique_ptr<CqvSimCaseObject> object(
                new CqvSimCaseObject(name, type == 3005 ? 705 : 905, simcase_, 0));
            if (object->IsValid()) ReadStreamValues(*object, fluid, temperature, trace.get());
        }
    }
    if (trace) run_control::GetTraceSink()->StreamRead(*trace);
}
