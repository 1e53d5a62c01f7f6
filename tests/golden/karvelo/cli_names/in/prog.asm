Start
