FirstName: 
LastName: 
